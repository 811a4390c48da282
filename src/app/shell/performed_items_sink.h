// Listens to the shell's file-operation engine and keeps what each requested item became: the copy
// made, the item at its new place, or the recycle bin's item for a recycled one. Items inside
// requested folders are reported by the engine too; only the requested ones are kept.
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
    const std::vector<PerformedItem>& Performed() const { return performed_; }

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
    void Keep(IShellItem* item, HRESULT result, IShellItem* created);

    std::vector<std::wstring> requested_;
    std::vector<PerformedItem> performed_;
};

} // namespace App::Shell
