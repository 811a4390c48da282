#include "app/window/window_undo.h"

#include "app/shell/operation_undo.h"
#include "app/window/main_window.h"
#include "strings/app_strings.h"

namespace App {

namespace {

// How many names the message lists before it stops with an ellipsis.
constexpr size_t ListedNames = 10;

std::wstring LeftMessage(const std::vector<std::wstring>& left) {
    std::wstring list;
    for (size_t i = 0; i < left.size() && i < ListedNames; ++i)
        list += (i ? L"\n" : L"") + left[i];
    if (left.size() > ListedNames) list += L"\n...";
    return FormatText(Str::ItemsLeftAsTheyAre, list);
}

} // namespace

Shell::OperationRecorder WindowUndo::Recorder(MainWindow& w) {
    const Zembra::AliveGuard weak = w.alive.Guard();
    return [&w, weak](Shell::RecordedOperation operation) {
        if (!weak.Alive()) return;
        w.operationHistory.Record(std::move(operation));
        w.UpdateCommandStates();
    };
}

void WindowUndo::Run(MainWindow& w, bool redo) {
    if (w.undoRunning) return;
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
        if (!outcome.left.empty()) w.ShowMessage(LeftMessage(outcome.left));
    };
    if (redo)
        Shell::Redo(w.Handle(), std::move(*operation), std::move(done));
    else
        Shell::Undo(w.Handle(), std::move(*operation), std::move(done));
    w.UpdateCommandStates();
}

void WindowUndo::FillLabels(const MainWindow& w, CommandState& state) {
    if (w.undoRunning) return;
    if (const Shell::RecordedOperation* next = w.operationHistory.NextUndo())
        state.undoLabel = Shell::UndoLabel(*next);
    if (const Shell::RecordedOperation* next = w.operationHistory.NextRedo())
        state.redoLabel = Shell::RedoLabel(*next);
}

} // namespace App
