// Where the folder tree's drives and subfolders come from: read off the UI thread, answered on it.
#pragma once

#include "explorer/listing.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace App {

struct FolderTreeRead {
    std::vector<Zembra::Explorer::FileEntry> drives; // for This PC only, labelled
    std::wstring location;
    std::vector<Zembra::Explorer::FolderChild> children;
    int32_t error = 0; // Win32 error code
};

class FolderTreeReader {
public:
    virtual ~FolderTreeReader() = default;
    // Reads location (This PC: its drives) away from the UI thread and hands the answer to done on
    // the UI thread. done may come late or never (a share that hangs); the caller copes with both.
    virtual void Read(const std::wstring& location, std::function<void(std::shared_ptr<FolderTreeRead>)> done) = 0;
};

// The disk's answers, read on the panes' workers: a folder that hangs holds up one worker, never the
// UI thread.
std::unique_ptr<FolderTreeReader> MakeDiskFolderTreeReader();

} // namespace App
