/*
 * Places the folder tree in the main window and links it to the active pane. TreePlace is both the
 * tree's container, passing the window's FolderTreePlace calls to its one FolderTree child, and
 * the tree's host, turning actions in the tree into navigation of whichever pane is active at that
 * moment. The free functions clamp the tree's width and wire the splitter's drag callbacks to the
 * window's width fields. WindowFolderTree also sets the window's treeFocused flag and opens the
 * folder menu for a tree row.
 */
#include "app/window/window_folder_tree.h"

#include "app/commands/command_menus.h"
#include "app/panes/pane_view.h"
#include "app/tree/folder_tree.h"
#include "app/window/folder_tree_splitter.h"
#include "explorer/paths.h"
#include "widget/core/application.h"
#include "widget/input/context_menu.h"

#include <algorithm>

namespace App {

using Zembra::Explorer::SameLocation;

namespace {

class TreePlace : public FolderTreePlace, public FolderTreeHost {
public:
    explicit TreePlace(MainWindow& window) : window(window) {
        tree = AddChild(std::make_unique<FolderTree>(*this));
    }

    // FolderTreePlace
    void Reveal(const std::wstring& location) override { tree->Follow(location); }
    void RefreshDrives() override { tree->RefreshRoot(); }
    void Refresh() override { tree->RefreshExpanded(); }
    void ApplyHiddenFilter() override { tree->ApplyHiddenFilter(); }
    void FolderChanged(const std::wstring& folder) override { tree->FolderChanged(folder); }
    void ClearMark() override { tree->TreeViewWidget()->SetMarkedNode(0); }
    std::wstring SelectedPath() const override { return tree->SelectedPath(); }
    void Reset() override { tree->Reset(); }
    void DropNavigation() override { tree->DropNavigation(); }
    bool ViewFocused() const override {
        const Widget* focused = Focused();
        // True only when the focused widget lies inside the tree, not when it is the place itself
        // or the tree widget itself.
        return focused && focused != this && focused != tree && tree->Contains(focused);
    }
    std::wstring DumpRows(int count) const override { return tree->DumpRows(count); }
    const char* TypeName() const override { return "FolderTreePlace"; }
    // Ctrl+0 focuses the place; the rows are what takes the keys.
    bool CanFocus() const override { return true; }
    // A press on the frame around the rows is no one's: the keys stay with the files.
    Widget* HitTest(Zembra::Widget::Point local) override {
        Widget* hit = FolderTreePlace::HitTest(local);
        // A hit on the place or on the tree widget becomes a hit on nothing; hits on the rows
        // inside pass through.
        return hit == this || hit == tree ? nullptr : hit;
    }
    void OnFocusChanged(bool focused) override {
        if (!focused) return;
        std::weak_ptr<Zembra::Widget::Detail::WidgetLink> life = Link();
        // The handover runs later through a posted task; the weak link and IsFocused make it do
        // nothing if the place is gone or has lost focus by then.
        Zembra::Widget::Application::Post([this, life] {
            if (!life.expired() && IsFocused()) tree->FocusView();
        });
    }
    Zembra::Widget::Size OnMeasure(Zembra::Widget::Size available) override {
        tree->Measure(available);
        return tree->DesiredSize();
    }
    void OnArrange(Zembra::Widget::Size finalSize) override {
        tree->Arrange({0, 0, finalSize.width, finalSize.height});
    }

    // FolderTreeHost
    FolderTreeNavigation FolderTreeNavigator() override {
        PaneView* pane = window.ActivePane();
        if (!pane) return {};
        std::weak_ptr<Zembra::Widget::Detail::WidgetLink> life = pane->Link();
        // The pane is found now but used when the tree calls back; the weak link makes the call do
        // nothing once the pane is gone, and a path the pane already shows is not navigated to.
        return [pane, life](const std::wstring& path) {
            if (!life.expired() && !SameLocation(path, pane->Location())) pane->Navigate(path, {});
        };
    }
    void FolderTreeOpenInNewTab(const std::wstring& path) override {
        // Opens the tab in the background, right after the active pane's current tab.
        if (PaneView* pane = window.ActivePane()) pane->OpenTab(path, false, pane->ActiveIndex() + 1);
    }
    void FolderTreeContextMenu(const std::wstring& path, Zembra::Widget::Point hostPoint) override {
        WindowFolderTree::ContextMenu(window, path, hostPoint);
    }
    // The pane's focus clears the window's flag (PaneFocused).
    bool FolderTreeLeave() override {
        PaneView* pane = window.ActivePane();
        // Returns false when there is no active pane to give the keys to.
        if (!pane) return false;
        pane->FocusView();
        return true;
    }
    void FolderTreeFocused() override { WindowFolderTree::TreeFocused(window); }
    bool IsFolderTreeFocused() override { return WindowFolderTree::IsTreeFocused(window); }
    bool ShowHiddenFiles() override { return window.ShowHidden(); }

private:
    const Widget* Focused() const {
        const Zembra::Widget::Host* host = GetHost();
        return host ? host->Focused() : nullptr;
    }

    MainWindow& window;
    FolderTree* tree = nullptr; // a child
};

} // namespace

std::unique_ptr<FolderTreePlace> MakeFolderTreePlace(MainWindow& window) {
    return std::make_unique<TreePlace>(window);
}

float TreeWidthInWindow(float wanted, float windowWidth) {
    constexpr float least = 140;
    // The window's edges and the splitter (18) and the least the panes need (320).
    return std::clamp(wanted, least, std::max(windowWidth - 18 - 320, least));
}

void WindowFolderTree::ContextMenu(MainWindow& w, const std::wstring& path,
                                   Zembra::Widget::Point windowPoint) {
    if (!w.folderMenu) return;
    w.folderMenuPath = path;
    w.folderMenu->items =
        FolderMenuItems(path, w.NextVisiblePane(true) != nullptr, w.favoritesState.list, false);
    const Zembra::Widget::Point screen = w.ClientToScreen(windowPoint);
    w.folderMenu->ShowAt(w, screen.x, screen.y, false);
}

void WindowFolderTree::TreeFocused(MainWindow& w) {
    // Returns at once while the flag is already set, so command states are refreshed only when the
    // tree newly gains focus.
    if (w.treeFocused) return;
    w.treeFocused = true;
    // Some commands act on the files only, and not while the tree has the keys.
    if (w.opened) w.UpdateCommandStates();
}

bool WindowFolderTree::IsTreeFocused(const MainWindow& w) {
    return w.treeFocused;
}

void WindowFolderTree::AttachSplitter(MainWindow& w, FolderTreeSplitter& splitter) {
    splitter.onDragStart = [&w] {
        // Starts from the width actually in use when there is one, else from the stored wanted
        // width, so the drag moves from what is on screen.
        w.treeWidthAtDragStart = w.treeWidthInUse > 0 ? w.treeWidthInUse : w.treeWidth;
    };
    splitter.onDrag = [&w](float delta) {
        // Each step starts again from the width at drag start plus the whole delta so far, clamped
        // to the current client width, and then the main grid is laid out again.
        w.treeWidth = TreeWidthInWindow(w.treeWidthAtDragStart + delta, w.ClientSize().width);
        w.LayoutMainGrid(w.ClientSize().width);
    };
    // The session is saved once, when the drag ends, not on every step.
    splitter.onDragEnd = [&w] { w.ScheduleSessionSave(); };
    splitter.onReset = [&w] {
        w.treeWidth = DefaultWidth;
        w.LayoutMainGrid(w.ClientSize().width);
        w.ScheduleSessionSave();
    };
}

} // namespace App
