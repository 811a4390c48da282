// The program's top-level window: menu bar, toolbar, the places of the favorites bar and the folder
// tree, and the pane grid. It restores and saves the session, keeps the title, the command states,
// the placement and the favorites up to date, watches the shown folders for changes, and runs the
// commands of its menus, toolbar and shortcuts.
#pragma once

#include "app/commands/command_menus.h"
#include "app/commands/command_state.h"
#include "app/panes/pane_host.h"
#include "app/shell/change_watches.h"
#include "app/shell/operation_history.h"
#include "app/shell/shell_actions.h"
#include "app/shell/shell_context_menu.h"
#include "app/shell/window_drop_target.h"
#include "app/window/explorer_window.h"
#include "app/window/favorites_bar.h"
#include "app/window/window_drops.h"
#include "automation/script_runner.h"
#include "explorer/favorites.h"
#include "explorer/session_file.h"
#include "widget/core/widget.h"
#include "widget/core/window.h"
#include "widget/input/toolbar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Widget {
class Grid;
namespace Input {
class ContextMenu;
class MenuBar;
class Toolbar;
} // namespace Input
} // namespace Zembra::Widget

namespace App {

class FolderTreeSplitter;
class LayoutPicker;
class PaneGrid;
class PaneView;

// The place of the folder tree beside the panes. Until the tree exists it stays empty.
class FolderTreePlace : public Zembra::Widget::Widget {
public:
    // Shows the folder and selects it.
    virtual void Reveal(const std::wstring& /*location*/) {}
    virtual void RefreshDrives() {}
    // Reads the expanded folders again (F5), applies the hidden-files switch, and reads a watched
    // folder that changed.
    virtual void Refresh() {}
    virtual void ApplyHiddenFilter() {}
    virtual void FolderChanged(const std::wstring& /*folder*/) {}
    // Clears the mark of the folder a menu was opened for.
    virtual void ClearMark() {}
    virtual std::wstring SelectedPath() const { return {}; }
    // Forgets every read folder: shown again, the tree reads afresh what may have changed meanwhile.
    virtual void Reset() {}
    // Forgets a folder picked in the tree that waits for its pause before it is opened.
    virtual void DropNavigation() {}
    // Whether the tree's rows have the keyboard focus, and a text picture of the rows around the
    // selection (for scripts).
    virtual bool ViewFocused() const { return false; }
    virtual std::wstring DumpRows(int /*count*/) const { return {}; }
    const char* TypeName() const override { return "FolderTreePlace"; }
};

class MainWindow : public Zembra::Widget::Window,
                   public PaneHost,
                   public FavoritesBarHost,
                   public ExplorerWindow {
public:
    // Files are opened, properties shown, drags started, the shell's verbs carried out and the
    // modifier keys read through shell, which outlives the window.
    explicit MainWindow(Shell::ShellActions& shell);
    ~MainWindow() override;

    // At start-up the window paints no frame of empty panes: its first frame waits for every
    // visible pane's first answer (rows, an empty folder or an error), at most this long.
    static constexpr double FirstAnswersWait = 0.25;

    // ExplorerWindow
    bool Open(int showCommand, const std::wstring& startPath, bool newWindow) override;
    void RunScript(const std::wstring& script) override;

    // The commands of the menus, toolbar and shortcuts.
    bool CanExecute(int32_t command);
    void ExecuteCommand(int32_t command);
    void UpdateCommandStates();
    CommandState CurrentCommandState();

    void ScheduleSessionSave();
    void SaveSession();
    void UpdateTitle();

    // Replaces the close question asked while file operations run (its answer, as Ask gives it).
    void SetCloseQuestionForTesting(std::function<int32_t()> question) {
        closeQuestion = std::move(question);
    }
    // Receives the feature names of the commands run, in place of the usage statistics.
    void SetFeatureUsesForTesting(std::function<void(std::string_view)> track) { trackFeature = std::move(track); }
    // The usage statistics hear of a command run (those with a feature name only).
    void ReportCommandUse(int32_t command);
    // Receives the error messages the window would show in a message box of its own.
    void SetMessagesForTesting(std::function<void(const std::wstring&)> show) {
        showMessage = std::move(show);
    }
    // A pane's context menu in two halves around the menu's own loop: what it was opened for, taken
    // when it opens, and what the choice then does to exactly those items.
    struct PaneMenuRequest {
        int paneIndex = -1;
        std::wstring folder;
        std::vector<std::wstring> paths;
        std::vector<MenuTarget> targets;
    };
    PaneMenuRequest CapturePaneMenu(int paneIndex, long long row);
    void ApplyPaneMenuChoice(const PaneMenuRequest& request, const Shell::ShellMenuResult& chosen);

    // Where the session and the favorites are kept; empty keeps none (the data folder by default).
    void SetDataFilesForTesting(std::wstring sessionPath, std::wstring favoritesPath);

    PaneGrid* Grid() const { return paneGrid; }
    PaneView* ActivePane() const;
    PaneView* PaneAt(int index) const;
    const Zembra::Explorer::FavoriteList& Favorites() const { return favoritesState.list; }
    Zembra::Widget::Input::MenuBar* MenuBar() const { return menuBar; }
    Zembra::Widget::Input::Toolbar* Toolbar() const { return toolbar; }
    LayoutPicker* Picker() const { return picker.get(); }
    Zembra::Widget::Input::ContextMenu* TabMenu() const { return tabMenu.get(); }
    bool ShowHidden() const { return showHidden; }
    bool FolderSizesShown() const { return folderSizes; }
    const Shell::ChangeWatches* Watches() const { return watches.get(); }
    bool IsOpened() const { return opened; }

    // PaneHost
    void PaneFocused(PaneView& pane) override;
    void PaneChanged(PaneView& pane) override;
    void PaneLocationChanged(PaneView& pane) override;
    void PaneContextMenu(PaneView& pane, long long row, Zembra::Widget::Point point) override;
    void PaneTabMenu(PaneView& pane, int tab, Zembra::Widget::Point point) override;
    void PaneDragItems(PaneView& pane) override;
    void PaneOpenFile(PaneView& pane, const std::wstring& path) override;
    void PaneRename(PaneView& pane, const std::wstring& fullPath, const std::wstring& newName) override;
    bool PaneFocusNext(bool forward) override;
    void PaneMessage(PaneView& pane, const std::wstring& text) override;
    bool ShowHiddenFiles() override { return showHidden; }
    bool FolderSizes() override { return folderSizes; }

    // FavoritesBarHost
    void FavoriteOpen(int index, bool inNewTab) override;
    void FavoriteContextMenu(int index, Zembra::Widget::Point windowPoint) override;
    void FavoriteMove(int index, int newIndex) override;
    void FavoritesOverflow(int firstHidden, const Zembra::Widget::Rect& anchor) override;
    FavoritesBar* FavoritesBarWidget() const { return favoritesBar; }
    Zembra::Widget::Input::ContextMenu* FolderMenu() const { return folderMenu.get(); }

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool OnUnhandledKeyDown(const Zembra::Widget::KeyEvent& e) override;

private:
    // The handlers of the commands, one small function each.
    friend class WindowCommands;
    // What a script reaches of the window.
    friend class WindowScripting;
    // What is done to the items a user chose.
    friend class ItemActions;
    // The session file, read at the start and written after changes.
    friend class WindowSession;
    // The favorites file and the places that show the favorites.
    friend class WindowFavorites;
    // Where a drag over the window would drop.
    friend class WindowDrops;
    // The favorites bar's requests and its menus.
    friend class WindowFavoritesBar;
    // The folder tree's requests, its focus and its splitter.
    friend class WindowFolderTree;
    // Undoing and redoing the window's file operations.
    friend class WindowUndo;

    void BuildUi();
    void BuildMenus();
    void BuildToolbar();
    void SetToolbarItems(std::vector<Zembra::Widget::Input::ToolbarItem> items);
    void LayoutMainGrid(float width);
    bool ConfirmClose();
    void SavePlacement();
    void WatchPane(int index);
    void WatchPanes();
    // Every visible pane's shown tab has had its first answer.
    bool VisiblePanesAnswered() const;
    // An error message in a message box, shown after the current work.
    void ShowMessage(const std::wstring& text);
    void ApplyThemeChoice(int32_t choice);
    void SetSort(PaneView& pane, int key, bool ascending);
    void ShowFolderTree(bool show);
    void NewFolder(PaneView& pane);
    void RefreshVisiblePanes();
    void OpenLayoutPicker();
    void OpenFavoritesMenu();
    void StartNewWindow();
    void RunTabCommand(int32_t command);
    void FocusActivePane();
    PaneView* NextVisiblePane(bool forward) const;
    PaneView* VisiblePaneAt(Zembra::Widget::Point client) const;
    int VisibleIndexOf(const PaneView* pane) const;

    Zembra::Widget::Input::MenuBar* menuBar = nullptr; // children, owned by the tree
    Zembra::Widget::Input::Toolbar* toolbar = nullptr;
    FavoritesBar* favoritesBar = nullptr;
    Zembra::Widget::Grid* innerGrid = nullptr;
    FolderTreePlace* folderTree = nullptr;
    FolderTreeSplitter* treeSplitter = nullptr;
    float treeWidthAtDragStart = 0;
    PaneGrid* paneGrid = nullptr;
    std::unique_ptr<LayoutPicker> picker;
    std::unique_ptr<Zembra::Widget::Input::ContextMenu> tabMenu;
    std::unique_ptr<Zembra::Widget::Input::ContextMenu> favoritesMenu;
    // The favorites from this index on when the drop-down came from the bar's "More" button; -1 when
    // it came from the toolbar.
    int favoritesMenuAnchor = -1;
    // The menu of a folder (a favorite on the bar), and the folder it was opened for.
    std::unique_ptr<Zembra::Widget::Input::ContextMenu> folderMenu;
    std::wstring folderMenuPath;
    int tabMenuPane = -1;
    int tabMenuTab = -1;
    Zembra::Explorer::FavoritesState favoritesState;
    bool favoritesRefusalShown = false; // since the favorites file last became unreadable
    std::wstring dragSourceFolder;
    std::vector<std::wstring> draggedPaths;
    std::unique_ptr<Shell::ChangeWatches> watches;
    Shell::WindowDropTarget dropTarget;
    WindowDrops drops{*this};
    Shell::ShellActions& shellActions;
    Shell::ShellMenuState shellMenu;
    Zembra::Liveness alive;
    // The file operations started from this window, for undo; kept while the window lives.
    Shell::OperationHistory operationHistory;
    bool undoRunning = false;
    int operationsListener = 0;
    bool showHidden = false;
    bool folderSizes = false;
    bool treeShown = false;
    bool favoritesBarShown = true;
    float treeWidth = 240;
    float treeWidthInUse = -1;
    bool treeFocused = false;
    bool opened = false;
    uint64_t saveTimer = 0;
    std::wstring sessionText;
    bool sessionReadFailed = false;
    std::wstring sessionPath, favoritesPath;
    bool dataPathsGiven = false;
    std::unique_ptr<ScriptTarget> scripting;
    std::unique_ptr<ScriptRunner> scriptRunner;
    std::function<int32_t()> closeQuestion;
    std::function<void(const std::wstring&)> showMessage;
    std::function<void(std::string_view)> trackFeature;
};

} // namespace App
