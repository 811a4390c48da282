#include "app/shell/file_operation_backend.h"

#include "app/shell/shell_item_set.h"
#include "explorer/paths.h"
#include "platform/shell_items.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>

namespace App::Shell {

using Zembra::ComPtr;

namespace {

HRESULT QueueOperation(IFileOperation* engine, const FileOperation& operation) {
    if (operation.kind == FileOperationKind::Rename) {
        if (operation.items.size() != 1) return E_INVALIDARG;
        ComPtr<IShellItem> item = Zembra::ShellItemFromPath(operation.items.front());
        if (!item) return E_FAIL;
        return engine->RenameItem(item.Get(), operation.destination.c_str(), nullptr);
    }
    ShellItemSet set(operation.items);
    if (!set.Complete()) return E_FAIL;
    ComPtr<IShellItemArray> items = set.ItemArray();
    if (!items) return E_FAIL;
    if (operation.kind == FileOperationKind::Delete) return engine->DeleteItems(items.Get());
    ComPtr<IShellItem> target = Zembra::ShellItemFromPath(operation.destination);
    if (!target) return E_FAIL;
    return operation.kind == FileOperationKind::Move ? engine->MoveItems(items.Get(), target.Get())
                                                     : engine->CopyItems(items.Get(), target.Get());
}

// A list of paths as the older call takes it: each ended by a null, the whole by one more.
std::wstring DoubleNullList(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const std::wstring& path : paths) {
        list += path;
        list += L'\0';
    }
    list += L'\0';
    return list;
}

// Taken on disk, or by another copy of the same operation.
bool Taken(const std::wstring& path, const std::vector<std::wstring>& chosen) {
    if (GetFileAttributesW(Zembra::Explorer::ExtendedPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return std::any_of(chosen.begin(), chosen.end(),
                       [&](const std::wstring& other) { return Zembra::Explorer::SameLocation(other, path); });
}

// "a - Copy.txt", "a - Copy (2).txt" ...: the name a copy gets when its own is taken.
std::wstring FreeCopyName(const std::wstring& folder, const std::wstring& name, bool isFolder,
                          const std::vector<std::wstring>& chosen) {
    size_t dot = isFolder ? std::wstring::npos : name.rfind(L'.');
    if (dot == 0 || dot == name.size() - 1) dot = std::wstring::npos;
    std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    for (int n = 1;; ++n) {
        std::wstring candidate = stem + L" - Copy" + (n == 1 ? L"" : L" (" + std::to_wstring(n) + L")") + extension;
        std::wstring path = Zembra::Explorer::JoinPath(folder, candidate);
        if (!Taken(path, chosen)) return path;
    }
}

// Every item's destination spelled out: the older call cancels a move of several files into one
// folder, and cannot rename on collision by itself.
std::vector<std::wstring> Destinations(const std::vector<std::wstring>& items, const std::wstring& folder,
                                       bool renameOnCollision) {
    std::vector<std::wstring> destinations;
    for (const std::wstring& item : items) {
        std::wstring name = Zembra::Explorer::LeafName(item);
        std::wstring path = Zembra::Explorer::JoinPath(folder, name);
        if (renameOnCollision && Taken(path, destinations)) {
            DWORD attributes = GetFileAttributesW(Zembra::Explorer::ExtendedPath(item).c_str());
            bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
            path = FreeCopyName(folder, name, isFolder, destinations);
        }
        destinations.push_back(path);
    }
    return destinations;
}

// The same operation through the older file-operation call, for systems whose engine queues
// nothing. Its flags are the engine's own low word; recycling is what undo means for a delete there.
bool PerformWithFileOperationCall(const FileOperation& operation) {
    if (operation.items.empty()) return false;
    std::wstring from = DoubleNullList(operation.items);
    std::wstring to;
    SHFILEOPSTRUCTW op = {};
    op.hwnd = operation.owner;
    op.fFlags = FILEOP_FLAGS(operation.flags & 0xFFFF);
    if (operation.flags & FOFX_RECYCLEONDELETE) op.fFlags |= FOF_ALLOWUNDO;
    switch (operation.kind) {
    case FileOperationKind::Copy: op.wFunc = FO_COPY; break;
    case FileOperationKind::Move: op.wFunc = FO_MOVE; break;
    case FileOperationKind::Delete: op.wFunc = FO_DELETE; break;
    case FileOperationKind::Rename: op.wFunc = FO_RENAME; break;
    }
    if (operation.kind == FileOperationKind::Rename) {
        if (operation.items.size() != 1) return false;
        to = DoubleNullList(
            {Zembra::Explorer::JoinPath(Zembra::Explorer::ParentLocation(operation.items.front()), operation.destination)});
    } else if (operation.kind != FileOperationKind::Delete) {
        bool renameOnCollision = (operation.flags & FOF_RENAMEONCOLLISION) != 0;
        to = DoubleNullList(Destinations(operation.items, operation.destination, renameOnCollision));
        op.fFlags = FILEOP_FLAGS((op.fFlags & ~FOF_RENAMEONCOLLISION) | FOF_MULTIDESTFILES);
    }
    op.pFrom = from.c_str();
    op.pTo = to.empty() ? nullptr : to.c_str();
    int result = SHFileOperationW(&op);
    return result == 0 && !op.fAnyOperationsAborted;
}

class ShellBackend : public FileOperationBackend {
public:
    bool Perform(const FileOperation& operation) override {
        HRESULT queued = E_FAIL;
        bool ok = RunFileOperation(
            operation.owner, operation.flags,
            [&operation](IFileOperation* engine) { return QueueOperation(engine, operation); }, &queued);
        // An engine that queues nothing has done nothing, so the older call cannot double any work.
        if (!ok && queued == E_NOTIMPL) return PerformWithFileOperationCall(operation);
        return ok;
    }
};

std::atomic<FileOperationBackend*> testBackend{nullptr};

} // namespace

bool RunFileOperation(HWND owner, uint32_t flags, const std::function<HRESULT(IFileOperation*)>& queue,
                      HRESULT* queued) {
    if (queued) *queued = E_FAIL;
    ComPtr<IFileOperation> engine;
    if (FAILED(CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation, engine.PutVoid())))
        return false;
    engine->SetOwnerWindow(owner);
    engine->SetOperationFlags(flags);
    HRESULT hr = queue(engine.Get());
    if (queued) *queued = hr;
    if (FAILED(hr)) return false;
    BOOL aborted = FALSE;
    if (FAILED(engine->PerformOperations())) return false;
    if (FAILED(engine->GetAnyOperationsAborted(&aborted))) return false;
    return !aborted;
}

FileOperationBackend& ShellFileOperations() {
    static ShellBackend* backend = new ShellBackend;
    return *backend;
}

FileOperationBackend& CurrentFileOperationBackend() {
    FileOperationBackend* backend = testBackend.load();
    return backend ? *backend : ShellFileOperations();
}

void SetFileOperationBackend(FileOperationBackend* backend) { testBackend = backend; }

} // namespace App::Shell
