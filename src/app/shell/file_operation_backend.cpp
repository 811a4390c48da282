/*
 * Runs file operations through the shell's file-operation engine and lets tests swap the backend.
 * ShellBackend::Perform attaches a PerformedItemsSink and has RunFileOperation create and
 * configure the engine, queue the work through QueueOperation and perform it. It then copies out
 * what the sink recorded. When queueing returns E_NOTIMPL, it falls back to the older call
 * instead. CurrentFileOperationBackend reads an atomic pointer set by SetFileOperationBackend, and
 * otherwise returns the process-wide ShellBackend.
 */
#include "app/shell/file_operation_backend.h"

#include "app/shell/file_operation_fallback.h"
#include "app/shell/performed_items_sink.h"
#include "app/shell/recycle_bin.h"
#include "app/shell/shell_item_set.h"
#include "platform/shell_items.h"

#include <atomic>

namespace App::Shell {

using Zembra::ComPtr;

namespace {

HRESULT QueueOperation(IFileOperation* engine, const FileOperation& operation) {
    if (operation.kind == FileOperationKind::Rename) {
        // A rename queues exactly one item; its destination is the new leaf name, not a folder.
        if (operation.items.size() != 1) return E_INVALIDARG;
        ComPtr<IShellItem> item = Zembra::ShellItemFromPath(operation.items.front());
        if (!item) return E_FAIL;
        return engine->RenameItem(item.Get(), operation.destination.c_str(), nullptr);
    }
    ShellItemSet set(operation.items);
    // Refuses unless the set reports itself complete, so no partial set of items is queued.
    if (!set.Complete()) return E_FAIL;
    ComPtr<IShellItemArray> items = set.ItemArray();
    if (!items) return E_FAIL;
    if (operation.kind == FileOperationKind::Delete) return engine->DeleteItems(items.Get());
    ComPtr<IShellItem> target = Zembra::ShellItemFromPath(operation.destination);
    if (!target) return E_FAIL;
    // Without names, each item keeps its own name and the whole array goes in one call.
    if (operation.names.empty())
        return operation.kind == FileOperationKind::Move ? engine->MoveItems(items.Get(), target.Get())
                                                         : engine->CopyItems(items.Get(), target.Get());
    // Each item under the name it is to have there.
    if (operation.names.size() != operation.items.size()) return E_INVALIDARG;
    for (size_t i = 0; i < operation.items.size(); ++i) {
        ComPtr<IShellItem> item = Zembra::ShellItemFromPath(operation.items[i]);
        if (!item) return E_FAIL;
        const wchar_t* name = operation.names[i].c_str();
        const HRESULT hr = operation.kind == FileOperationKind::Move
                               ? engine->MoveItem(item.Get(), target.Get(), name, nullptr)
                               : engine->CopyItem(item.Get(), target.Get(), name, nullptr);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

class ShellBackend : public FileOperationBackend {
public:
    bool Perform(const FileOperation& operation, std::vector<PerformedItem>& performed) override {
        HRESULT queued = E_FAIL;
        ComPtr<PerformedItemsSink> sink;
        sink.Attach(new PerformedItemsSink(operation.items));
        bool ok = RunFileOperation(
            operation.owner, operation.flags,
            [&operation](IFileOperation* engine) { return QueueOperation(engine, operation); }, &queued,
            sink.Get());
        // An engine that queues nothing has done nothing, so the older call cannot double any work.
        if (!ok && queued == E_NOTIMPL)
            return PerformWithFileOperationCall(operation, ShowTakenNames, nullptr, &performed);
        // Items the sink recorded are appended even after a failure or cancel, as Perform's
        // contract requires.
        const std::vector<PerformedItem> done = sink->Performed();
        performed.insert(performed.end(), done.begin(), done.end());
        return ok;
    }

    bool Restore(HWND owner, const std::wstring& original, const std::wstring& recycled) override {
        return RestoreFromRecycleBin(owner, original, recycled);
    }
};

// Atomic because operations read it on worker threads while a test may set it; null selects the
// shell's backend.
std::atomic<FileOperationBackend*> testBackend{nullptr};

} // namespace

bool RunFileOperation(HWND owner, uint32_t flags, const std::function<HRESULT(IFileOperation*)>& queue,
                      HRESULT* queued, IFileOperationProgressSink* sink) {
    // Set first, so a caller sees E_FAIL when the engine cannot be created and queue never runs.
    if (queued) *queued = E_FAIL;
    ComPtr<IFileOperation> engine;
    if (FAILED(CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation, engine.PutVoid())))
        return false;
    engine->SetOwnerWindow(owner);
    engine->SetOperationFlags(flags);
    DWORD cookie = 0;
    // Unadvise later only when Advise succeeded here.
    const bool advised = sink && SUCCEEDED(engine->Advise(sink, &cookie));
    HRESULT hr = queue(engine.Get());
    if (queued) *queued = hr;
    BOOL aborted = FALSE;
    // Short-circuits, so a failed queue skips PerformOperations. A run counts only if nothing was
    // aborted, for example by a user cancel.
    const bool ok = SUCCEEDED(hr) && SUCCEEDED(engine->PerformOperations()) &&
                    SUCCEEDED(engine->GetAnyOperationsAborted(&aborted)) && !aborted;
    if (advised) engine->Unadvise(cookie);
    return ok;
}

FileOperationBackend& ShellFileOperations() {
    // Created once and never deleted, so the returned reference stays valid for the whole process.
    static ShellBackend* backend = new ShellBackend;
    return *backend;
}

FileOperationBackend& CurrentFileOperationBackend() {
    FileOperationBackend* backend = testBackend.load();
    return backend ? *backend : ShellFileOperations();
}

void SetFileOperationBackend(FileOperationBackend* backend) { testBackend = backend; }

} // namespace App::Shell
