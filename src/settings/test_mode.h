#pragma once

namespace App {

// True when ZEMBRA_EXPLORER_TEST exists in the environment (any value, also empty). Read once, on
// first use, from any thread; it never changes afterwards.
bool IsTestMode();

// Reads the environment now; IsTestMode keeps the first answer.
bool ReadTestModeFlag();

} // namespace App
