#include "app/window/window_folder_tree.h"

#include "app/panes/pane_view.h"
#include "app/tree/folder_tree.h"
#include "widget/core/application.h"

namespace App {

namespace {

class TreePlace : public FolderTreePlace, public FolderTreeHost {
public:
    explicit TreePlace(MainWindow& window) : window(window) {
        tree = AddChild(std::make_unique<FolderTree>(*this));
    }

    // FolderTreePlace
    void Reveal(const std::wstring& location) override { tree->Follow(location); }
    void RefreshDrives() override { tree->RefreshRoot(); }
    std::wstring SelectedPath() const override { return tree->SelectedPath(); }
    const char* TypeName() const override { return "FolderTreePlace"; }
    // Ctrl+0 focuses the place; the rows are what takes the keys.
    bool CanFocus() const override { return true; }
    void OnFocusChanged(bool focused) override {
        if (!focused) return;
        std::weak_ptr<Zembra::Widget::Detail::WidgetLink> life = Link();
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
    void FolderTreeNavigate(const std::wstring& path) override {
        if (PaneView* pane = window.ActivePane()) pane->Navigate(path, {});
    }
    void FolderTreeOpenInNewTab(const std::wstring& path) override {
        if (PaneView* pane = window.ActivePane()) pane->OpenTab(path, false, -1);
    }
    void FolderTreeContextMenu(const std::wstring&, Zembra::Widget::Point) override {}
    bool FolderTreeLeave() override {
        treeFocused = false;
        PaneView* pane = window.ActivePane();
        if (!pane) return false;
        pane->FocusView();
        return true;
    }
    void FolderTreeFocused() override { treeFocused = true; }
    bool IsFolderTreeFocused() override { return treeFocused; }
    bool ShowHiddenFiles() override { return window.ShowHidden(); }

private:
    MainWindow& window;
    FolderTree* tree = nullptr; // a child
    bool treeFocused = false;
};

} // namespace

std::unique_ptr<FolderTreePlace> MakeFolderTreePlace(MainWindow& window) {
    return std::make_unique<TreePlace>(window);
}

} // namespace App
