#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// A path of the Linux side as Windows programs reach it, through Z:.
std::wstring WindowsPath(std::wstring path) {
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// Runs the program as Windows runs one and returns the exit code Windows reports for it (an
// exception that ended it shows as its code, 0xC0000005 and the like).
DWORD RunToExit(const std::wstring& exe) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return GetLastError() | 0x80000000u;
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

} // namespace

TEST(ExitPath, TheProgramEndsCleanlyEvenWithWorkStillRunning) {
    // The product itself, and the probe that ends the same way while an index build, the parallel
    // workers and a thread that keeps posting work are busy. A fault on the way out is rare enough
    // that one run could miss it.
    {
        // The product opens its window on a scratch data folder and a script of one step closes it.
        TestSupport::TempDir data;
        SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", L"wait");
        SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_DATA_DIR", data.Path().c_str());
        EXPECT_EQ(RunToExit(WindowsPath(ZV_PRODUCT_EXE)), 0u);
        SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", nullptr);
        SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_DATA_DIR", nullptr);
    }
    SetEnvironmentVariableW(L"ZV_EXIT_TREE", WindowsPath(ZV_NAMED_TREE).c_str());
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(RunToExit(WindowsPath(ZV_EXIT_PROBE_EXE)), 0u) << "run " << run;
    SetEnvironmentVariableW(L"ZV_EXIT_TREE", nullptr);
}
