/*
 * Helpers shared by the shell tests: an owner window, a wait for asynchronous operations that
 * answers the shell's dialogs meanwhile, file and folder snapshots, clipboard text and access to
 * the recycle bin. Await starts an operation and pumps messages until its done callback has run
 * and no operation is counted as running, clicking a given button in visible dialogs of this
 * process on each round. The recycle bin helpers find entries by name and original folder, and on
 * Wine they fall back to the host's trash folder. ShellFixture sets up OLE, the test application
 * and the window before each test.
 */
#include "shell_test_support.h"

#include "app/shell/menu_verb.h"
#include "app/shell/recycle_bin.h"
#include "app/shell/running_operations.h"
#include "explorer/paths.h"
#include "support/ui_loop.h"
#include "widget/core/application.h"

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <map>
#include <memory>
#include <vector>

namespace ShellTest {

namespace {

// Passed through EnumWindows: only dialogs of this process are answered, by posting a click of the
// button whose id is answer.
struct DialogAnswer {
    DWORD process;
    int answer;
    std::map<HWND, std::wstring>* texts; // each answered dialog's static texts
};

// Appends the text of each Static child to the wstring passed as param; returning TRUE goes on
// through all children.
BOOL CALLBACK CollectStaticText(HWND child, LPARAM param) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (_wcsicmp(className, L"Static") == 0) {
        wchar_t text[2048] = {};
        GetWindowTextW(child, text, 2048);
        *reinterpret_cast<std::wstring*>(param) += text;
    }
    return TRUE;
}

// #32770 is the system dialog class, and a visible one of this process gets a BN_CLICKED for the
// answer's button id. Its texts are read only the first time it is seen, since the pumping loop
// can meet the same dialog on several rounds before it closes.
BOOL CALLBACK AnswerDialog(HWND window, LPARAM param) {
    auto* answer = reinterpret_cast<DialogAnswer*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (process == answer->process && IsWindowVisible(window) && std::wstring(className) == L"#32770") {
        if (answer->texts && !answer->texts->contains(window)) {
            std::wstring text;
            EnumChildWindows(window, CollectStaticText, reinterpret_cast<LPARAM>(&text));
            (*answer->texts)[window] = text;
        }
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(answer->answer, BN_CLICKED), 0);
    }
    return TRUE;
}

void AnswerShellDialogs(int answer, std::map<HWND, std::wstring>* texts) {
    DialogAnswer context{GetCurrentProcessId(), answer, texts};
    EnumWindows(AnswerDialog, reinterpret_cast<LPARAM>(&context));
}

} // namespace

// A STATIC window without WS_VISIBLE stays hidden until a test shows it; it serves as the owner
// for shell calls and menus.
HiddenWindow::HiddenWindow() {
    hwnd_ = CreateWindowExW(0, L"STATIC", L"shell test owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
}

HiddenWindow::~HiddenWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

// The callback given to start holds shared counters, so it stays valid even if called after Await
// returns. An answer of 0 leaves dialogs alone. The result is nullopt on a 30-second timeout or a
// second call; otherwise it is the value passed to done.
std::optional<bool> Await(const std::function<void(std::function<void(bool)>)>& start, int answer,
                          std::vector<std::wstring>* answeredTexts) {
    auto calls = std::make_shared<int>(0);
    auto result = std::make_shared<bool>(false);
    start([calls, result](bool ok) {
        ++*calls;
        *result = ok;
    });
    std::map<HWND, std::wstring> texts;
    bool finished = TestSupport::PumpUntil([&] {
        if (answer) AnswerShellDialogs(answer, &texts);
        // Waiting for the running count as well as the callback keeps a test from going on while a
        // worker is still finishing.
        return *calls > 0 && App::Shell::RunningOperations() == 0;
    }, 30.0);
    if (answeredTexts)
        for (const auto& [window, text] : texts)
            answeredTexts->push_back(text);
    Zembra::Widget::Application::Instance().PumpPending();
    if (!finished || *calls != 1) return std::nullopt;
    return *result;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(Zembra::Explorer::ExtendedPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// StringFromGUID2 writes 38 characters and a terminator, so 40 is enough; keeping only hex digits
// drops the braces and dashes and adds 32 digits to the prefix.
std::wstring UniqueName(const std::wstring& prefix) {
    GUID guid = {};
    CoCreateGuid(&guid);
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    std::wstring name = prefix;
    for (const wchar_t* c = text; *c; ++c)
        if (iswxdigit(*c)) name += *c;
    return name;
}

namespace {

// The recycle bin's entries of that name deleted from folder (children of the bin, for the caller
// to free). The bin's first two columns are the name and the original location.
std::vector<PITEMID_CHILD> RecycledEntries(IShellFolder2* bin, const std::wstring& folder,
                                           const std::wstring& name) {
    // Matching children go to the caller to free, and every other child is freed here; an
    // enumeration that does not return S_OK gives an empty list.
    std::vector<PITEMID_CHILD> found;
    Zembra::ComPtr<IEnumIDList> items;
    if (bin->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                         items.Put()) != S_OK)
        return found;
    PITEMID_CHILD child = nullptr;
    while (items->Next(1, &child, nullptr) == S_OK) {
        if (App::Shell::RecycledDetail(bin, child, App::Shell::RecycledNameColumn) == name &&
            Zembra::Explorer::SameLocation(
                App::Shell::RecycledDetail(bin, child, App::Shell::RecycledFolderColumn), folder))
            found.push_back(child);
        else
            CoTaskMemFree(child);
    }
    return found;
}

std::vector<PITEMID_CHILD> RecycledEntries(const std::wstring& folder, const std::wstring& name) {
    Zembra::ComPtr<IShellFolder2> bin = App::Shell::RecycleBinFolder();
    return bin ? RecycledEntries(bin.Get(), folder, name) : std::vector<PITEMID_CHILD>();
}

// The shell's own "delete" of a recycled item, without its confirmation.
void DeleteThroughMenu(IShellFolder* bin, PCUITEMID_CHILD child) {
    Zembra::ComPtr<IContextMenu> menu;
    // Without a menu from the bin nothing happens; CMIC_MASK_FLAG_NO_UI asks the verb to show no
    // confirmation.
    if (FAILED(bin->GetUIObjectOf(nullptr, 1, &child, IID_IContextMenu, nullptr, menu.PutVoid()))) return;
    App::Shell::InvokeMenuVerb(menu.Get(), nullptr, "delete", CMIC_MASK_FLAG_NO_UI, SW_HIDE);
}

// Wine keeps the recycle bin in the desktop's trash folder on the host, in the user's data folder
// (its home's .local\share unless the host names another): each item under files\ and its record
// under info\. Its recycle bin menu has no "delete" verb.
std::wstring HostTrashFolder() {
    // ntdll exports wine_get_version only under Wine, so elsewhere the result is empty.
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) return std::wstring();
    wchar_t buffer[MAX_PATH] = {};
    std::wstring data;
    // XDG_DATA_HOME holds a host path, reached through the Z: drive with its slashes turned, so
    // /data/share becomes Z:\data\share.
    if (GetEnvironmentVariableW(L"XDG_DATA_HOME", buffer, MAX_PATH)) {
        data = L"Z:" + std::wstring(buffer);
        for (wchar_t& c : data)
            if (c == L'/') c = L'\\';
    } else if (GetEnvironmentVariableW(L"WINEHOMEDIR", buffer, MAX_PATH)) {
        data = buffer;
        if (data.starts_with(L"\\??\\")) data.erase(0, 4);
        data += L"\\.local\\share";
    } else {
        return std::wstring();
    }
    return data + L"\\Trash";
}

} // namespace

// Every entry found is freed; only whether any was found matters.
bool InRecycleBin(const std::wstring& folder, const std::wstring& name) {
    std::vector<PITEMID_CHILD> found = RecycledEntries(folder, name);
    for (PITEMID_CHILD child : found)
        CoTaskMemFree(child);
    return !found.empty();
}

// The shell's delete verb is tried first, and the host trash is used only if the entry is still
// listed. DeleteFileW cannot remove a folder, so RemoveTree takes it, and the .trashinfo record
// goes too. The result comes from looking in the bin again.
bool RemoveFromRecycleBin(const std::wstring& folder, const std::wstring& name) {
    if (Zembra::ComPtr<IShellFolder2> bin = App::Shell::RecycleBinFolder()) {
        for (PITEMID_CHILD child : RecycledEntries(folder, name)) {
            DeleteThroughMenu(bin.Get(), child);
            CoTaskMemFree(child);
        }
    }
    if (InRecycleBin(folder, name)) {
        std::wstring trash = HostTrashFolder();
        if (!trash.empty()) {
            std::wstring item = trash + L"\\files\\" + name;
            if (!DeleteFileW(item.c_str())) TestSupport::RemoveTree(item);
            DeleteFileW((trash + L"\\info\\" + name + L".trashinfo").c_str());
        }
    }
    return !InRecycleBin(folder, name);
}

// Reads 256 bytes at a time until ReadFile reports zero bytes; a file that cannot be opened gives
// the same empty string as an empty file.
std::string Content(const std::wstring& path) {
    std::string text;
    HANDLE file = CreateFileW(Zembra::Explorer::ExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

namespace {

void AddToSnapshot(const std::wstring& folder, const std::wstring& relative,
                   std::map<std::wstring, std::string>& out) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Zembra::Explorer::ExtendedPath(folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[relative + name + L"\\"];
            AddToSnapshot(folder + L"\\" + name, relative + name + L"\\", out);
        } else {
            out[relative + name] = Content(folder + L"\\" + name);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

} // namespace

// The map is sorted by name, so two snapshots compare equal whatever order the file system lists
// their entries in.
std::map<std::wstring, std::string> Snapshot(const std::wstring& folder) {
    std::map<std::wstring, std::string> out;
    AddToSnapshot(folder, L"", out);
    return out;
}

bool PutTextOnClipboard(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    // The terminator is copied too: two characters take (2 + 1) * 2 = 6 bytes.
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool ok = false;
    if (memory) {
        memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        // Once SetClipboardData succeeds the clipboard owns the memory, so it is freed here only
        // on failure.
        if (!ok) GlobalFree(memory);
    }
    CloseClipboard();
    return ok;
}

std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The characters are copied before the unlock, since the pointer is valid only while the
        // memory is locked.
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) text = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// The owner window is made only after the application is initialised; an ASSERT here stops the
// test if any step fails.
void ShellFixture::SetUp() {
    ASSERT_TRUE(ole_.Ok());
    ASSERT_TRUE(TestSupport::InitTestApplication());
    window_.emplace();
    ASSERT_NE(Owner(), nullptr);
}

// OleSetClipboard(nullptr) takes down any data object a test put on the clipboard before the owner
// window goes.
void ShellFixture::TearDown() {
    OleSetClipboard(nullptr);
    window_.reset();
}

} // namespace ShellTest
