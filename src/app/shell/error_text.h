// The system's text for a Win32 error code, for the messages the window shows.
#pragma once

#include <cstdint>
#include <string>

namespace App::Shell {

// Without trailing line breaks and spaces; empty when the system has no text for the code.
std::wstring ErrorText(uint32_t code);

} // namespace App::Shell
