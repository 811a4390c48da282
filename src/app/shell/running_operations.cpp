#include "app/shell/running_operations.h"

#include <atomic>

namespace App::Shell {

namespace {
std::atomic<int32_t> runningOperations{0};
}

int32_t RunningOperations() { return runningOperations.load(); }
void OperationStarted() { ++runningOperations; }
void OperationFinished() { --runningOperations; }

} // namespace App::Shell
