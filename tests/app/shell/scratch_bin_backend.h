// A backend that does the work as the program does, except that a delete to the recycle bin moves
// the items into a bin folder of the test's own and a restore moves them back from there: the
// user's recycle bin is never touched.
#pragma once

#include "app/shell/file_operation_backend.h"
#include "explorer/paths.h"

#include <windows.h>

#include <string>
#include <vector>

namespace ShellTest {

class ScratchBinBackend : public App::Shell::FileOperationBackend {
public:
    explicit ScratchBinBackend(std::wstring bin) : bin_(std::move(bin)) {}

    bool Perform(const App::Shell::FileOperation& operation,
                 std::vector<App::Shell::PerformedItem>& performed) override {
        operations.push_back(operation);
        if (operation.kind != App::Shell::FileOperationKind::Delete)
            return App::Shell::ShellFileOperations().Perform(operation, performed);
        // A permanent delete would ask the user through the shell; no test here needs one.
        if (!(operation.flags & FOFX_RECYCLEONDELETE)) return false;
        bool ok = true;
        for (const std::wstring& item : operation.items) {
            // Numbered, as the bin names its items, so two items of one name never meet there.
            const std::wstring binned =
                bin_ + L"\\" + std::to_wstring(++binned_) + L"-" + Zembra::Explorer::LeafName(item);
            // Both in the extended form: "report." must not reach its look-alike "report".
            if (MoveFileExW(Zembra::Explorer::ExtendedPath(item).c_str(),
                            Zembra::Explorer::ExtendedPath(binned).c_str(), 0))
                performed.push_back({item, binned});
            else
                ok = false;
        }
        return ok;
    }

    bool Restore(HWND, const std::wstring& original, const std::wstring& recycled) override {
        restored.push_back(original);
        // Without a replacing flag a move never writes over what is there.
        return !recycled.empty() && MoveFileExW(Zembra::Explorer::ExtendedPath(recycled).c_str(),
                                                Zembra::Explorer::ExtendedPath(original).c_str(), 0);
    }

    std::vector<App::Shell::FileOperation> operations;
    std::vector<std::wstring> restored;

private:
    std::wstring bin_;
    int binned_ = 0;
};

} // namespace ShellTest
