// How many shell file operations are running on their worker threads, process-wide.
#pragma once

#include <cstdint>
#include <functional>

namespace App::Shell {

int32_t RunningOperations();

// Called before a worker thread is started, and by the worker after it has posted its completion.
void OperationStarted();
void OperationFinished();

// What waits for no operation to run (an undo does) hears, on the UI thread, each time one has
// started or finished; the count has changed by then. Adding and removing happen on the UI thread;
// the id removes the listener again.
int AddRunningOperationsListener(std::function<void()> listener);
void RemoveRunningOperationsListener(int id);
// Calls every listener; on the UI thread.
void NotifyRunningOperationsChanged();

} // namespace App::Shell
