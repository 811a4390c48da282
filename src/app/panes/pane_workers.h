// The threads panes load folders, search subfolders and ask the disk on: kept for the life of the
// process, one more started whenever every one is busy, so a search that runs for minutes never
// holds up a load, and no request pays for starting a thread.
#pragma once

#include <cstddef>
#include <functional>

namespace App {

// Runs work on a worker thread; it must return its answers through Application::Post.
void RunOnPaneWorker(std::function<void()> work);

// Work queued or running; once 0, everything the workers posted is in the application's queue.
size_t PaneWorkForTesting();

} // namespace App
