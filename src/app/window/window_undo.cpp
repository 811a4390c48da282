/*
 * Connects the window to the shell's undo. Recorder gives the file operations a callback that adds
 * each finished operation to operationHistory; Run takes the next undo or redo entry and passes it
 * to Shell::Undo or Shell::Redo; FillLabels names the next entries for the menus. undoRunning, set
 * by Run and cleared in its completion, together with the count of running operations, keeps a
 * second undo from starting beside either. Every callback checks the window's alive guard first,
 * so a call after the window is gone does nothing.
 */
#include "app/window/window_undo.h"

#include "app/shell/operation_undo.h"
#include "app/window/main_window.h"
#include "strings/app_strings.h"

#include <algorithm>

namespace App {

namespace {

// How many names the message lists before it stops with an ellipsis.
constexpr size_t ListedNames = 10;

std::wstring NameList(const std::vector<std::wstring>& names) {
    std::wstring list;
    // Lists at most ListedNames names, one per line: 12 names give the first 10 and a last line of
    // three dots.
    for (size_t i = 0; i < names.size() && i < ListedNames; ++i)
        list += (i ? L"\n" : L"") + names[i];
    if (names.size() > ListedNames) list += L"\n...";
    return list;
}

// One message for all that was left, each item under the reason it was left for.
std::wstring LeftMessage(const Shell::UndoOutcome& outcome) {
    std::vector<std::wstring> others;
    // Paths that also appear among the changed originals are kept out of the first list, so such a
    // path shows only under the second reason.
    for (const std::wstring& path : outcome.left)
        if (std::find(outcome.originalsChanged.begin(), outcome.originalsChanged.end(), path) ==
            outcome.originalsChanged.end())
            others.push_back(path);
    std::wstring text;
    if (!others.empty()) text = FormatText(Str::ItemsLeftAsTheyAre, NameList(others));
    // When both parts are present, a blank line separates them.
    if (!outcome.originalsChanged.empty())
        text += (text.empty() ? L"" : L"\n\n") +
                FormatText(Str::CopiesKeptOriginalsChanged, NameList(outcome.originalsChanged));
    return text;
}

} // namespace

Shell::OperationRecorder WindowUndo::Recorder(MainWindow& w) {
    // The guard is copied into the callback, which may run after the window has closed.
    const Zembra::AliveGuard weak = w.alive.Guard();
    return [&w, weak](Shell::RecordedOperation operation) {
        if (!weak.Alive()) return;
        w.operationHistory.Record(std::move(operation));
        w.UpdateCommandStates();
    };
}

void WindowUndo::Run(MainWindow& w, bool redo) {
    // An undo beside a running operation could take back files that one is still reading or moving.
    if (w.undoRunning || Shell::RunningOperations() > 0) return;
    // The entry leaves the history before the work starts; an empty history ends here with nothing
    // changed.
    std::optional<Shell::RecordedOperation> operation =
        redo ? w.operationHistory.TakeRedo() : w.operationHistory.TakeUndo();
    if (!operation) return;
    w.undoRunning = true;
    const Zembra::AliveGuard weak = w.alive.Guard();
    auto done = [&w, weak, redo](Shell::UndoOutcome outcome) {
        if (!weak.Alive()) return;
        w.undoRunning = false;
        if (redo)
            w.operationHistory.Redone(std::move(outcome.changed));
        else
            w.operationHistory.Undone(std::move(outcome.changed));
        w.RefreshVisiblePanes();
        w.UpdateCommandStates();
        // A message appears only when something was left, with both reasons combined by
        // LeftMessage.
        if (!outcome.left.empty()) w.ShowMessage(LeftMessage(outcome));
    };
    if (redo)
        Shell::Redo(w.Handle(), std::move(*operation), std::move(done));
    else
        Shell::Undo(w.Handle(), std::move(*operation), std::move(done));
    // Runs right after the start, so the commands already see undoRunning set.
    w.UpdateCommandStates();
}

void WindowUndo::FillLabels(const MainWindow& w, CommandState& state) {
    // While any work runs, the labels stay as the state already holds them.
    if (w.undoRunning || Shell::RunningOperations() > 0) return;
    if (const Shell::RecordedOperation* next = w.operationHistory.NextUndo())
        state.undoLabel = Shell::UndoLabel(*next);
    if (const Shell::RecordedOperation* next = w.operationHistory.NextRedo())
        state.redoLabel = Shell::RedoLabel(*next);
}

} // namespace App
