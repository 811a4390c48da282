/*
 * Turns a Win32 error code into the system's message, copying it out of the system-allocated
 * buffer before freeing that buffer.
 */
#include "app/shell/error_text.h"

#include <windows.h>

namespace App::Shell {

std::wstring ErrorText(uint32_t code) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length && buffer) text.assign(buffer, length);
    if (buffer) LocalFree(buffer);
    // Drops trailing CR, LF and spaces; text that is all blanks becomes empty because npos erases
    // from 0.
    size_t end = text.find_last_not_of(L"\r\n ");
    text.erase(end == std::wstring::npos ? 0 : end + 1);
    return text;
}

} // namespace App::Shell
