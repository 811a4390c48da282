#include "app/shell/file_operation_fallback.h"

#include "app/shell/destination_claims.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"

#include <shellapi.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

namespace App::Shell {

namespace {

using Zembra::Explorer::ExtendedPath;
using Zembra::Explorer::JoinPath;
using Zembra::Explorer::LeafName;
using Zembra::Explorer::ParentLocation;
using Zembra::Explorer::UncRootLength;

// How many taken names the message lists before it stops with an ellipsis.
constexpr size_t ListedNames = 10;
constexpr int MaxCopyNumber = 9999;

// File names compare as the file system compares them: every letter without regard to case.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// Opened without access, only to learn which file a name stands for.
bool FileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE file =
        CreateFileW(ExtendedPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = GetFileInformationByHandle(file, &info) != FALSE;
    CloseHandle(file);
    return ok;
}

// Present on disk. A name whose presence cannot be told counts as present: only a name known to be
// free may be written to.
bool OnDisk(const std::wstring& path) {
    if (GetFileAttributesW(ExtendedPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool Taken(const std::wstring& path, const std::vector<std::wstring>& chosen) {
    return OnDisk(path) || std::any_of(chosen.begin(), chosen.end(),
                                       [&](const std::wstring& other) { return SamePath(other, path); });
}

bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(ExtendedPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "a - Copy.txt", "a - Copy (2).txt" ...: the name a copy gets when its own is taken. Empty when no
// name is free (a folder whose names cannot be told answers "taken" for every one).
std::wstring FreeCopyName(const std::wstring& folder, const std::wstring& name, bool isFolder,
                          const std::vector<std::wstring>& chosen) {
    size_t dot = isFolder ? std::wstring::npos : name.rfind(L'.');
    if (dot == 0 || dot == name.size() - 1) dot = std::wstring::npos;
    std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    for (int n = 1; n <= MaxCopyNumber; ++n) {
        std::wstring candidate =
            stem + L" - Copy" + (n == 1 ? L"" : L" (" + std::to_wstring(n) + L")") + extension;
        std::wstring path = JoinPath(folder, candidate);
        if (!Taken(path, chosen)) return path;
    }
    return std::wstring();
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

// The folders below folder, in listing order; the first item of it (at any depth in the same walk)
// whose name ends in a dot or a space goes to found. Folders that cannot be listed are passed over:
// the older call fails on them by itself.
void ListForExactNames(const std::wstring& folder, std::vector<std::wstring>& subfolders,
                       std::wstring& found) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(ExtendedPath(JoinPath(folder, L"*")).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (Zembra::HasTrimmedComponent(name)) {
            found = JoinPath(folder, name);
            break;
        }
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) subfolders.push_back(JoinPath(folder, name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// The older call reaches a name ending in a dot or a space only as its look-alike ("data" for
// "data."), also for the items it walks below a folder it was given. The first path at or below the
// items (or the destination) with such a name; empty when there is none. The older call copies into
// linked folders as into any other, so they are walked too, each target once: a link to a folder
// above it would otherwise be walked for ever.
std::wstring FirstExactName(const std::vector<std::wstring>& items, const std::wstring& destination) {
    if (Zembra::HasTrimmedComponent(destination)) return destination;
    for (const std::wstring& item : items)
        if (Zembra::HasTrimmedComponent(item)) return item;
    std::set<std::tuple<DWORD, DWORD, DWORD>> linkedWalked;
    std::vector<std::wstring> stack;
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        if (IsFolder(*item)) stack.push_back(*item);
    std::wstring found;
    while (!stack.empty()) {
        const std::wstring folder = std::move(stack.back());
        stack.pop_back();
        const DWORD attributes = GetFileAttributesW(ExtendedPath(folder).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            BY_HANDLE_FILE_INFORMATION target = {};
            if (!FileIdentity(folder, target) ||
                !linkedWalked
                     .insert({target.dwVolumeSerialNumber, target.nFileIndexHigh, target.nFileIndexLow})
                     .second)
                continue;
        }
        std::vector<std::wstring> subfolders;
        ListForExactNames(folder, subfolders, found);
        if (!found.empty()) return found;
        stack.insert(stack.end(), std::make_move_iterator(subfolders.rbegin()),
                     std::make_move_iterator(subfolders.rend()));
    }
    return {};
}

// The extended form even of a short plain path: the older call keeps it for every item it walks
// below, so names ending in a dot or a space down there are reached exactly.
std::wstring AlwaysExtended(const std::wstring& path) {
    const std::wstring extended = ExtendedPath(path);
    if (extended != path || path.starts_with(L"\\\\?\\")) return extended;
    if (UncRootLength(path) != 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

std::vector<std::wstring> AlwaysExtendedPaths(const std::vector<std::wstring>& paths) {
    std::vector<std::wstring> out;
    for (const std::wstring& path : paths)
        out.push_back(AlwaysExtended(path));
    return out;
}

std::wstring TargetFolder(const FileOperation& operation) {
    if (operation.kind == FileOperationKind::Rename)
        return operation.items.empty() ? std::wstring() : ParentLocation(operation.items.front());
    return operation.destination;
}

// What the call did, read from the disk: it tells nothing of the items it got through before a
// failure or a cancel.
void CollectPerformed(const FileOperation& operation, const FallbackPlan& plan,
                      std::vector<PerformedItem>& performed) {
    for (size_t i = 0; i < operation.items.size(); ++i) {
        const std::wstring& item = operation.items[i];
        if (operation.kind == FileOperationKind::Delete) {
            if (!OnDisk(item)) performed.push_back({item, std::wstring()});
            continue;
        }
        if (i >= plan.destinations.size()) break;
        const std::wstring& destination = plan.destinations[i];
        if (!OnDisk(destination)) continue;
        if (operation.kind != FileOperationKind::Copy && OnDisk(item) && !SameFile(item, destination))
            continue;
        performed.push_back({item, destination});
    }
}

} // namespace

bool SameFile(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION first = {}, second = {};
    return FileIdentity(a, first) && FileIdentity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

FallbackPlan PlanDestinations(const FileOperation& operation) {
    FallbackPlan plan;
    if (operation.kind == FileOperationKind::Delete) return plan;
    if (operation.kind == FileOperationKind::Rename) {
        if (operation.items.size() != 1) return plan;
        const std::wstring& item = operation.items.front();
        std::wstring path = JoinPath(ParentLocation(item), operation.destination);
        if (OnDisk(path) && !SameFile(path, item)) plan.taken.push_back(operation.destination);
        plan.destinations.push_back(path);
        return plan;
    }
    bool renameOnCollision = (operation.flags & FOF_RENAMEONCOLLISION) != 0;
    if (!operation.names.empty() && operation.names.size() != operation.items.size()) return plan;
    for (size_t i = 0; i < operation.items.size(); ++i) {
        const std::wstring& item = operation.items[i];
        std::wstring name = operation.names.empty() ? LeafName(item) : operation.names[i];
        std::wstring path = JoinPath(operation.destination, name);
        if (Taken(path, plan.destinations)) {
            std::wstring copy = renameOnCollision ? FreeCopyName(operation.destination, name, IsFolder(item),
                                                                 plan.destinations)
                                                  : std::wstring();
            if (copy.empty())
                plan.taken.push_back(name);
            else
                path = std::move(copy);
        }
        plan.destinations.push_back(path);
    }
    return plan;
}

void ShowTakenNames(HWND owner, const std::wstring& folder, const std::vector<std::wstring>& names) {
    std::wstring list;
    for (size_t i = 0; i < names.size() && i < ListedNames; ++i)
        list += (i ? L"\n" : L"") + names[i];
    if (names.size() > ListedNames) list += L"\n...";
    std::wstring text = FormatText(Str::NamesTakenInFolder, list, folder);
    MessageBoxW(owner, text.c_str(), Text(Str::MessageCaption), MB_OK | MB_ICONWARNING);
}

void ShowExactNameRefused(HWND owner, const std::wstring& item) {
    std::wstring text = FormatText(Str::ExactNameNotCopied, item);
    MessageBoxW(owner, text.c_str(), Text(Str::MessageCaption), MB_OK | MB_ICONWARNING);
}

bool PerformWithFileOperationCall(const FileOperation& operation, const TakenNamesReport& report,
                                  const std::function<void()>& beforeTouching,
                                  std::vector<PerformedItem>* performed,
                                  const ExactNameReport& exactNamesReport) {
    if (operation.items.empty()) return false;
    if (operation.kind == FileOperationKind::Rename && operation.items.size() != 1) return false;
    // A rename touches nothing below the item; a copy or move walks all of it, and a delete too.
    const bool copyOrMove =
        operation.kind == FileOperationKind::Copy || operation.kind == FileOperationKind::Move;
    std::wstring exactName;
    if (operation.kind != FileOperationKind::Rename)
        exactName = FirstExactName(operation.items, copyOrMove ? operation.destination : std::wstring());
    else if (Zembra::HasTrimmedComponent(operation.items.front()) ||
             Zembra::HasTrimmedComponent(operation.destination))
        exactName = operation.items.front();
    // A name an item is to have in the target counts as much as its own.
    for (size_t i = 0; exactName.empty() && copyOrMove && i < operation.names.size(); ++i)
        if (Zembra::HasTrimmedComponent(operation.names[i]))
            exactName = JoinPath(operation.destination, operation.names[i]);
    const bool exactNames = !exactName.empty();
    // The older call takes the extended form for a delete alone: a copy in that form does nothing and
    // reports success, a move fails. Nothing here carries such a copy or move exactly: it does not
    // start.
    if (exactNames && copyOrMove) {
        if (exactNamesReport) exactNamesReport(operation.owner, exactName);
        return false;
    }
    // Decided only once no other operation writes there, so what that one wrote counts as taken.
    std::optional<DestinationClaim> claim(std::in_place, operation);
    FallbackPlan plan = PlanDestinations(operation);
    if (!plan.taken.empty()) {
        // Nothing is written: the others need not wait while the user reads the message.
        claim.reset();
        if (report) report(operation.owner, TargetFolder(operation), plan.taken);
        return false;
    }
    if (beforeTouching) beforeTouching();
    // Taken destinations are refused above, so the plain rename never replaces anything.
    if (exactNames && operation.kind == FileOperationKind::Rename) {
        const bool renamed = MoveFileExW(ExtendedPath(operation.items.front()).c_str(),
                                         ExtendedPath(plan.destinations.front()).c_str(), 0) != FALSE;
        if (performed) CollectPerformed(operation, plan, *performed);
        return renamed;
    }

    std::wstring from = DoubleNullList(exactNames ? AlwaysExtendedPaths(operation.items) : operation.items);
    std::wstring to;
    SHFILEOPSTRUCTW op = {};
    op.hwnd = operation.owner;
    // The engine's flags keep the older call's in their low word; recycling is what undo means for a
    // delete there.
    op.fFlags = FILEOP_FLAGS(operation.flags & 0xFFFF);
    if (operation.flags & FOFX_RECYCLEONDELETE) op.fFlags |= FOF_ALLOWUNDO;
    switch (operation.kind) {
    case FileOperationKind::Copy:
        op.wFunc = FO_COPY;
        break;
    case FileOperationKind::Move:
        op.wFunc = FO_MOVE;
        break;
    case FileOperationKind::Delete:
        op.wFunc = FO_DELETE;
        break;
    case FileOperationKind::Rename:
        op.wFunc = FO_RENAME;
        break;
    }
    if (operation.kind == FileOperationKind::Copy || operation.kind == FileOperationKind::Move) {
        // Every item's destination spelled out: the older call cancels a move of several files into
        // one folder, and cannot rename on collision by itself.
        op.fFlags = FILEOP_FLAGS((op.fFlags & ~FOF_RENAMEONCOLLISION) | FOF_MULTIDESTFILES);
        to = DoubleNullList(plan.destinations);
    } else if (operation.kind == FileOperationKind::Rename) {
        to = DoubleNullList(plan.destinations);
    }
    op.pFrom = from.c_str();
    op.pTo = to.empty() ? nullptr : to.c_str();
    int result = SHFileOperationW(&op);
    if (performed) CollectPerformed(operation, plan, *performed);
    return result == 0 && !op.fAnyOperationsAborted;
}

} // namespace App::Shell
