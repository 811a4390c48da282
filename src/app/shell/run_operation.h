// Runs one shell operation on a worker thread of its own and hands its outcome to the UI thread.
// Finished workers wait for the next operation instead of ending.
#pragma once

#include <functional>

namespace App::Shell {

// Starts body on a new thread. May throw what std::thread throws when no thread can be made.
using ThreadStarter = std::function<void(std::function<void()> body)>;

// work runs on a worker thread, which is its alone while it runs, with OLE initialised; done(result)
// runs later on the UI thread, exactly once, also when no thread could be started (then with
// false). The running-operations counter is raised until the worker has posted its result.
void RunOperation(std::function<bool()> work, std::function<void(bool)> done);

// The same on a new worker started by the caller's thread starter, so a failure to start can be
// tested.
void RunOperation(std::function<bool()> work, std::function<void(bool)> done, const ThreadStarter& start);

} // namespace App::Shell
