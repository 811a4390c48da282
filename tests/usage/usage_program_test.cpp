// The real program, started as a user starts it (not in test mode) with a collector configured,
// reports its start. The test saves and restores every settings value the run may write.
#include "support/temp_dir.h"
#include "usage/loopback_collector.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Zembra::Usage::Testing::LoopbackCollector;

// The key under HKEY_CURRENT_USER where the test writes the collector URL, and from which it reads
// back the id that the run stored.
constexpr wchar_t ProgramKey[] = L"Software\\ZuviroVodazezu";

std::wstring ProgramPath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    // Keeps the test program's folder with its trailing separator; the program is then looked for
    // in src, beside that folder.
    path.resize(path.find_last_of(L"\\/") + 1);
    return path + L"..\\src\\ZuviroVodazezu.exe";
}

// A value of the program's settings key as it was before the test, put back at the end.
class SavedValue {
public:
    explicit SavedValue(const wchar_t* name) : name(name) {
        DWORD bytes = 0;
        // Without a buffer, the call only returns the size and type. If the value does not exist,
        // saved stays empty and the destructor deletes whatever the run wrote.
        if (RegGetValueW(HKEY_CURRENT_USER, ProgramKey, name, RRF_RT_ANY, &type, nullptr, &bytes) !=
            ERROR_SUCCESS)
            return;
        std::vector<BYTE> data(bytes);
        // RRF_NOEXPAND reads an expandable string as stored, so the same bytes go back with the
        // same type.
        if (RegGetValueW(HKEY_CURRENT_USER, ProgramKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(),
                         &bytes) == ERROR_SUCCESS)
            saved = std::move(data);
    }
    ~SavedValue() {
        if (saved)
            RegSetKeyValueW(HKEY_CURRENT_USER, ProgramKey, name, type, saved->data(), DWORD(saved->size()));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, ProgramKey, name);
    }

private:
    const wchar_t* name;
    DWORD type = 0;
    std::optional<std::vector<BYTE>> saved;
};

BOOL CALLBACK CloseWindowsOf(HWND window, LPARAM processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Only visible top-level windows of that process are asked to close; returning TRUE keeps
    // EnumWindows going.
    if (owner == DWORD(processId) && IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

TEST(UsageProgram, TheProgramOutsideTestModeReportsItsStartToTheConfiguredCollector) {
    LoopbackCollector collector;
    ASSERT_TRUE(collector.Listening());
    // The run may write all of these; each is put back as it was.
    SavedValue endpoint(L"UsageEndpoint"), id(L"UsageId"), placement(L"WindowPlacement");
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(collector.Port());
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, ProgramKey, L"UsageEndpoint", REG_SZ, url.c_str(),
                              DWORD((url.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);

    TestSupport::TempDir data;
    // This process's environment without the test switches, with a scratch data folder.
    std::vector<wchar_t> environment;
    auto add = [&](const std::wstring& entry) {
        environment.insert(environment.end(), entry.begin(), entry.end());
        environment.push_back(L'\0');
    };
    wchar_t* block = GetEnvironmentStringsW();
    // The block is a run of NUL-terminated name=value strings, ended by an empty one. Names are
    // compared without case, as Windows treats them.
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        const std::wstring line(entry);
        bool dropped = false;
        for (const wchar_t* name : {L"ZEMBRA_EXPLORER_TEST=", L"ZEMBRA_EXPLORER_SCRIPT=",
                                    L"ZEMBRA_EXPLORER_DATA_DIR=", L"ZEMBRA_SDK_NO_USAGE_STATS="})
            dropped = dropped || _wcsnicmp(line.c_str(), name, wcslen(name)) == 0;
        if (!dropped) add(line);
    }
    FreeEnvironmentStringsW(block);
    add(L"ZEMBRA_EXPLORER_DATA_DIR=" + data.Path());
    // The extra NUL ends the new block; CREATE_UNICODE_ENVIRONMENT below marks the block as wide
    // characters.
    environment.push_back(L'\0');

    // CreateProcessW may modify the command line, so it gets the string's writable buffer. The
    // quotes keep a path with spaces as one argument.
    std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &info));
    CloseHandle(info.hThread);

    const auto received = collector.WaitFor(1, 30000);
    // Closing the window ends the program, which flushes what is left.
    for (int attempt = 0; attempt < 100 && WaitForSingleObject(info.hProcess, 300) == WAIT_TIMEOUT; ++attempt)
        EnumWindows(CloseWindowsOf, LPARAM(info.dwProcessId));
    // The loop above tries up to 100 times, 300 ms apart, about 30 seconds in all. A program still
    // running after that is terminated.
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);

    // Checked only after the program has ended, so the UsageId it stored can be read back and
    // matched against the client_id it sent.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].requestLine,
              "POST /mp/collect?measurement_id=G-K7M2PQ4XRT&api_secret=Hq3sLm9TzpXc2Rb8wNvK_e HTTP/1.1");
    const std::string& body = received[0].body;
    EXPECT_NE(body.find("\"events\":[{\"name\":\"app_start\",\"params\":{\"program\":\"ZuviroVodazezu\","
                        "\"version\":\"0.1.0\",\"session_id\":"),
              std::string::npos)
        << body;
    wchar_t stored[64] = {};
    DWORD bytes = sizeof(stored);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, ProgramKey, L"UsageId", RRF_RT_REG_SZ, nullptr, stored, &bytes),
              ERROR_SUCCESS);
    const std::wstring wide(stored);
    // Narrowed character by character back to bytes, which holds for an id made of ASCII
    // hexadecimal digits.
    EXPECT_NE(body.find("{\"client_id\":\"" + std::string(wide.begin(), wide.end()) + "\""),
              std::string::npos)
        << body;
}

} // namespace
