/*
 * Wraps the shell services the window calls directly. It opens paths with ShellExecuteEx, shows
 * properties dialogs, reads a shortcut's folder target, and starts a copy of the program with a
 * filtered environment. SystemActions implements ShellActions by forwarding to these functions and
 * to the drag and context-menu code. SystemShellActions hands out one function-local static
 * instance.
 */
#include "app/shell/shell_services.h"

#include "app/shell/shell_actions.h"
#include "app/shell/shell_context_menu.h"
#include "app/shell/shell_item_set.h"
#include "app/shell/start_drag.h"
#include "explorer/paths.h"
#include "platform/com.h"
#include "platform/shell_items.h"

#include <shellapi.h>
#include <shlobj.h>

namespace App::Shell {

using Zembra::ComPtr;

bool Execute(HWND owner, const std::wstring& path, const std::wstring& directory) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // SEE_MASK_ASYNCOK lets ShellExecuteExW return without waiting for the launch to finish.
    info.fMask = SEE_MASK_ASYNCOK;
    info.hwnd = owner;
    info.lpFile = path.c_str();
    info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
    info.nShow = SW_SHOWNORMAL;
    // A name ending in a dot or a space goes by its identifier: by its path the shell would open the
    // look-alike. No working folder is set in such a folder for the same reason.
    Zembra::ItemIdList list;
    // When the path cannot be parsed, nothing is opened and the call reports false.
    if (Zembra::HasTrimmedComponent(path)) {
        list = Zembra::ParseDisplayName(path);
        if (!list) return false;
        info.fMask |= SEE_MASK_IDLIST;
        info.lpIDList = list.get();
        info.lpFile = nullptr;
    }
    if (Zembra::HasTrimmedComponent(directory)) info.lpDirectory = nullptr;
    return ShellExecuteExW(&info) != FALSE;
}

// Walks the block one zero-terminated entry at a time until the empty entry that ends it, copying
// every entry except the dropped variables. For example, "A=1\0ZEMBRA_EXPLORER_TEST=1\0\0" becomes
// "A=1\0\0". A null block gives two zeros.
std::vector<wchar_t> EnvironmentWithoutTestVariables(const wchar_t* block) {
    static const std::wstring_view dropped[] = {L"ZEMBRA_EXPLORER_SCRIPT", L"ZEMBRA_EXPLORER_TEST"};
    std::vector<wchar_t> result;
    for (const wchar_t* entry = block; entry && *entry; entry += wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        // Entries such as "=C:=C:\dir" start with '=': the name is never empty.
        const size_t equals = text.find(L'=', 1);
        const std::wstring_view name = text.substr(0, equals);
        bool drop = false;
        // Names of equal length are compared ordinally with case ignored, so
        // "zembra_explorer_test" is dropped too.
        for (std::wstring_view d : dropped)
            drop = drop ||
                   (name.size() == d.size() && CompareStringOrdinal(name.data(), int(name.size()), d.data(),
                                                                    int(d.size()), TRUE) == CSTR_EQUAL);
        if (drop) continue;
        result.insert(result.end(), text.begin(), text.end());
        result.push_back(L'\0');
    }
    result.push_back(L'\0');
    if (result.size() == 1) result.push_back(L'\0'); // an empty block still ends in two zeros
    return result;
}

bool StartProgramCopy(const std::wstring& program, const std::wstring& parameters, HANDLE* process) {
    wchar_t* current = GetEnvironmentStringsW();
    std::vector<wchar_t> environment = EnvironmentWithoutTestVariables(current);
    if (current) FreeEnvironmentStringsW(current);
    // The program is quoted as the first token so a path with spaces stays one argument; the
    // parameters follow unchanged.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!parameters.empty()) commandLine += L" " + parameters;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info = {};
    // CREATE_UNICODE_ENVIRONMENT is required because the block is made of wide characters. No
    // handles are inherited.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &info))
        return false;
    // The thread handle is never needed; the process handle is either handed to the caller or
    // closed, so neither leaks.
    CloseHandle(info.hThread);
    if (process)
        *process = info.hProcess;
    else
        CloseHandle(info.hProcess);
    return true;
}

void ShowProperties(HWND owner, const std::vector<std::wstring>& paths) {
    if (paths.empty()) return;
    // The single item's properties go by path, which for a name ending in a dot or a space would
    // show its look-alike's: such an item goes through its parsed identifier like several do.
    if (paths.size() == 1 && !Zembra::HasTrimmedComponent(paths.front())) {
        SHObjectProperties(owner, SHOP_FILEPATH, paths.front().c_str(), nullptr);
        return;
    }
    ShellItemSet set(paths);
    // Several items, or one whose name ends in a dot or a space, go through one data object for a
    // single multi-item dialog.
    if (ComPtr<IDataObject> object = set.DataObject(owner)) SHMultiFileProperties(object.Get(), 0);
}

// Loads the shortcut read-only, letting others keep it open, through the extended form of its
// path. It reads the target into a MAX_PATH buffer and returns that target only when it exists and
// is a directory.
std::wstring ShortcutFolder(const std::wstring& linkPath) {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid())))
        return {};
    ComPtr<IPersistFile> file;
    if (FAILED(link.As(file)) ||
        FAILED(file->Load(Zembra::Explorer::ExtendedPath(linkPath).c_str(), STGM_READ | STGM_SHARE_DENY_NONE)))
        return {};
    wchar_t target[MAX_PATH + 1] = {};
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, 0)) || !target[0]) return {};
    DWORD attributes = GetFileAttributesW(Zembra::Explorer::ExtendedPath(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return target;
}

namespace {

// The system's own services behind the window's seam.
class SystemActions final : public ShellActions {
public:
    bool OpenFile(HWND owner, const std::wstring& path, const std::wstring& directory) override {
        return Execute(owner, path, directory);
    }
    void ShowProperties(HWND owner, const std::vector<std::wstring>& paths) override {
        Shell::ShowProperties(owner, paths);
    }
    uint32_t StartDrag(HWND owner, const std::vector<std::wstring>& paths) override {
        return Shell::StartDrag(owner, paths);
    }
    void InvokeVerb(const ShellVerbCall& call) override { InvokeShellMenuCommand(call); }
    // The high bit of GetKeyState is set while the key is down.
    bool KeyHeld(int virtualKey) override { return (GetKeyState(virtualKey) & 0x8000) != 0; }
};

} // namespace

// The instance is built on the first call and lives for the rest of the process.
ShellActions& SystemShellActions() {
    static SystemActions actions;
    return actions;
}

} // namespace App::Shell
