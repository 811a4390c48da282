#include "settings/test_mode.h"

#include <windows.h>

namespace App {

bool ReadTestModeFlag() {
    wchar_t unused[1];
    // An empty value still needs room for its terminator, so the size asked for is at least 1.
    return GetEnvironmentVariableW(L"ZEMBRA_EXPLORER_TEST", unused, 0) > 0;
}

bool IsTestMode() {
    static const bool testMode = ReadTestModeFlag();
    return testMode;
}

} // namespace App
