// Running the real program with a script, and reading the reports it writes: shared by the
// end-to-end tests.
#pragma once

#include "explorer/text_file.h"

#include <windows.h>

#include <string>
#include <vector>

namespace E2E {

inline std::wstring ProgramPath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path.resize(path.find_last_of(L"\\/") + 1);
    return path + L"..\\src\\ZuviroVodazezu.exe";
}

// Runs the program with the script and a scratch data folder; the exit code, or -1 when it had to
// be stopped after `limitMs`. `exitedAt`, when given, gets the system time the process ended.
inline int RunProgram(const std::wstring& dataFolder, const std::wstring& script,
                      const std::wstring& arguments = L"", FILETIME* exitedAt = nullptr,
                      DWORD limitMs = 90000) {
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", script.c_str());
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_DATA_DIR", dataFolder.c_str());
    std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
    if (!arguments.empty()) commandLine += L" \"" + arguments + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &info);
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", nullptr);
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_DATA_DIR", nullptr);
    if (!started) return -2;
    CloseHandle(info.hThread);
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(info.hProcess, limitMs) == WAIT_OBJECT_0) {
        if (exitedAt) GetSystemTimeAsFileTime(exitedAt);
        GetExitCodeProcess(info.hProcess, &code);
    } else {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 10000);
    }
    CloseHandle(info.hProcess);
    return int(code);
}

// The report's lines that start with key.
inline std::vector<std::wstring> Lines(const std::wstring& report, const std::wstring& key) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find(L'\n', start);
        if (end == std::wstring::npos) end = report.size();
        const std::wstring line = report.substr(start, end - start);
        if (line.compare(0, key.size(), key) == 0) lines.push_back(line.substr(key.size()));
        start = end + 1;
    }
    return lines;
}

inline std::wstring Value(const std::wstring& report, const std::wstring& key) {
    const auto lines = Lines(report, key + L"=");
    return lines.empty() ? L"(missing)" : lines.front();
}

inline std::wstring Report(const std::wstring& path) {
    return Zembra::Explorer::ReadTextFile(path).text;
}

} // namespace E2E
