#include "shell_test_support.h"

#include "app/shell/running_operations.h"
#include "support/ui_loop.h"
#include "widget/core/application.h"

#include <map>
#include <memory>
#include <vector>

namespace ShellTest {

namespace {

struct DialogAnswer {
    DWORD process;
    int answer;
    std::map<HWND, std::wstring>* texts; // each answered dialog's static texts
};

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

HiddenWindow::HiddenWindow() {
    hwnd_ = CreateWindowExW(0, L"STATIC", L"shell test owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
}

HiddenWindow::~HiddenWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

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
        return *calls > 0 && App::Shell::RunningOperations() == 0;
    }, 30.0);
    if (answeredTexts)
        for (const auto& [window, text] : texts)
            answeredTexts->push_back(text);
    Zembra::Widget::Application::Instance().PumpPending();
    if (!finished || *calls != 1) return std::nullopt;
    return *result;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Content(const std::wstring& path) {
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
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
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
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

std::map<std::wstring, std::string> Snapshot(const std::wstring& folder) {
    std::map<std::wstring, std::string> out;
    AddToSnapshot(folder, L"", out);
    return out;
}

bool PutTextOnClipboard(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool ok = false;
    if (memory) {
        memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        if (!ok) GlobalFree(memory);
    }
    CloseClipboard();
    return ok;
}

std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) text = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void ShellFixture::SetUp() {
    ASSERT_TRUE(ole_.Ok());
    ASSERT_TRUE(TestSupport::InitTestApplication());
    window_.emplace();
    ASSERT_NE(Owner(), nullptr);
}

void ShellFixture::TearDown() {
    OleSetClipboard(nullptr);
    window_.reset();
}

} // namespace ShellTest
