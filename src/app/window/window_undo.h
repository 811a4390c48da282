// Undo and redo of the file operations started from the window: what each finished operation did
// goes into the window's history, and Undo and Redo hand its newest entry to the shell's workers.
#pragma once

#include "app/commands/command_state.h"
#include "app/shell/file_operations.h"

namespace App {

class MainWindow;

class WindowUndo {
public:
    // Puts what an operation did into the window's history, as long as the window lives.
    static Shell::OperationRecorder Recorder(MainWindow& window);
    // Undoes (or redoes) the newest operation; nothing while another undo or redo runs.
    static void Run(MainWindow& window, bool redo);
    // The menu texts for the state.
    static void FillLabels(const MainWindow& window, CommandState& state);
};

} // namespace App
