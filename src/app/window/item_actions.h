// What the window does to items a user chose: a pane's context menu in two halves around the
// menu's own loop (what it was opened for, then what the choice does to exactly those items), and
// the commands that act on chosen rows (open, copy, delete, send to the next pane, ...), which the
// window's commands run on the live selection.
#pragma once

#include "app/window/main_window.h"

namespace App {

class ItemActions {
public:
    using PaneMenuRequest = MainWindow::PaneMenuRequest;

    // The selected rows of a pane's shown view with their kinds; with nothing selected, the row given
    // (the one a menu was opened on), if any.
    static std::vector<MenuTarget> SelectionTargets(PaneView& pane, long long row);
    static PaneMenuRequest CapturePaneMenu(MainWindow& w, int paneIndex, long long row);
    static void ShowPaneContextMenu(MainWindow& w, int paneIndex, long long row, Zembra::Widget::Point point);
    static void ApplyPaneMenuChoice(MainWindow& w, const PaneMenuRequest& request,
                                    const Shell::ShellMenuResult& chosen);
    // Runs a command that acts on items on exactly those items; false for any other command.
    static bool RunOnTargets(MainWindow& w, PaneView& pane, const std::vector<MenuTarget>& targets,
                             int32_t command);
    static void PasteInto(MainWindow& w, const std::wstring& folder);

private:
    // The state a menu's items were offered in: its pane's, with the targets as the selection.
    static CommandState MenuCommandState(MainWindow& w, const PaneMenuRequest& request);
    static void ApplyPaneMenuVerb(MainWindow& w, PaneView& pane, const PaneMenuRequest& request,
                                  const std::wstring& verb);
    static void OpenFileLocation(PaneView& pane, const std::wstring& path);
    static void SendToNextPane(MainWindow& w, PaneView& pane, std::vector<std::wstring> paths, bool move);
    static void DeleteSelection(MainWindow& w, PaneView& pane, const std::vector<std::wstring>& paths,
                                bool permanently);
};

} // namespace App
