// Listens to the shell's file-operation engine and keeps what each requested item became: the copy
// made, the item at its new place, or the recycle bin's item for a recycled one. Only what the
// engine says it made counts: a folder merged into one of its name was there before, so what the
// operation made is the items made inside it; a skipped item, or one the engine settled any other
// way, was not made at all.
#pragma once

#include "app/shell/com_object.h"
#include "app/shell/file_operation_backend.h"

#include <shobjidl.h>

#include <string>
#include <vector>

namespace App::Shell {

class PerformedItemsSink : public ComObject<IFileOperationProgressSink> {
public:
    explicit PerformedItemsSink(std::vector<std::wstring> requested);
    // The items made, in the order the engine reported them.
    std::vector<PerformedItem> Performed() const;

    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem* item, LPCWSTR, HRESULT result,
                                             IShellItem* created) override;
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem* item, IShellItem*, LPCWSTR, HRESULT result,
                                           IShellItem* created) override;
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem* item, IShellItem*, LPCWSTR, HRESULT result,
                                           IShellItem* created) override;
    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD, IShellItem*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem* item, HRESULT result,
                                             IShellItem* created) override;
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT,
                                          IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

private:
    // One item the engine reported, requested or inside a requested folder.
    struct Report {
        std::wstring source;
        std::wstring result;
        HRESULT code = S_OK;
    };

    void Keep(IShellItem* item, HRESULT result, IShellItem* created);

    std::vector<std::wstring> requested_;
    std::vector<Report> reports_;
};

} // namespace App::Shell
