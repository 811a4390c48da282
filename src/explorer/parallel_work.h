// Short parallel jobs (searches of an index, sorting keys) on threads kept for them: starting a
// thread costs about a millisecond here, as much as a whole search of many names.
#pragma once

#include <cstddef>
#include <functional>

namespace Zembra::Explorer {

// Runs work(0) .. work(count - 1) at once, each exactly once, and returns when all have finished:
// work(0) on the calling thread, the others on the shared workers. A part that no worker has taken
// by the time the caller is done with its own runs on the caller, so a busy pool (or a part that
// itself runs parallel work) only makes the job slower, never stuck. The first failure
// (exception) of any part is thrown to the caller once every part is over.
void RunParallel(size_t count, const std::function<void(size_t)>& work);

// Workers started so far (they are never stopped).
size_t ParallelWorkers();

} // namespace Zembra::Explorer
