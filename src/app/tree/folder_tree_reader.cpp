#include "app/tree/folder_tree_reader.h"

#include "app/panes/pane_workers.h"

#include "explorer/paths.h"
#include "widget/core/application.h"

#include <windows.h>

#include <system_error>

namespace App {

namespace {

constexpr size_t ProbedSubfolders = 2000;

std::shared_ptr<FolderTreeRead> ReadNow(const std::wstring& location) {
    auto result = std::make_shared<FolderTreeRead>();
    result->location = location;
    if (location == Zembra::Explorer::ThisPcLocation) {
        Zembra::Explorer::Listing drives = Zembra::Explorer::ListDrives();
        Zembra::Explorer::LabelDrives(drives.entries);
        result->drives = std::move(drives.entries);
        result->error = drives.error;
    } else {
        Zembra::Explorer::SubfolderListing listing = Zembra::Explorer::ListSubfolders(location, ProbedSubfolders);
        result->children = std::move(listing.children);
        result->error = listing.error;
    }
    return result;
}

class DiskReader : public FolderTreeReader {
public:
    void Read(const std::wstring& location, std::function<void(std::shared_ptr<FolderTreeRead>)> done) override {
        auto work = [location, done]() mutable {
            std::shared_ptr<FolderTreeRead> result = ReadNow(location);
            Zembra::Widget::Application::Post([done = std::move(done), result] { done(result); });
        };
        // The panes' workers, kept for the process: a thread started for each read now and then never
        // ran under Wine (seen in the window tests), and the reveal waiting on it stalled for good.
        try {
            RunOnPaneWorker(std::move(work));
        } catch (const std::system_error&) {
            // No thread to be had: the folder reads as failed rather than never.
            auto failed = std::make_shared<FolderTreeRead>();
            failed->location = location;
            failed->error = ERROR_NOT_ENOUGH_MEMORY;
            Zembra::Widget::Application::Post([done, failed] { done(failed); });
        }
    }
};

} // namespace

std::unique_ptr<FolderTreeReader> MakeDiskFolderTreeReader() {
    return std::make_unique<DiskReader>();
}

} // namespace App
