// How many shell file operations are running on their worker threads, process-wide.
#pragma once

#include <cstdint>

namespace App::Shell {

int32_t RunningOperations();

// Called before a worker thread is started, and by the worker after it has posted its completion.
void OperationStarted();
void OperationFinished();

} // namespace App::Shell
