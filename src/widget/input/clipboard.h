// Plain text on the system clipboard, behind an interface so that the text box can be tested with
// a clipboard of its own.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Zembra::Widget::Input {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // owner: the window of the caller, or none. False when there is no text or it cannot be read.
    virtual bool GetText(HWND owner, std::wstring& out) = 0;
    // False when the clipboard could not be written; its content is then unspecified.
    virtual bool SetText(HWND owner, std::wstring_view text) = 0;
};

// The clipboard through Win32, opened and closed within each call.
class SystemClipboard : public IClipboard {
public:
    // The one instance of the process.
    static SystemClipboard& Instance();

    bool GetText(HWND owner, std::wstring& out) override;
    bool SetText(HWND owner, std::wstring_view text) override;
};

// The text of a CF_UNICODETEXT block of bytes bytes: up to its first zero, and never past its end,
// since another program's block need not hold a terminating zero.
std::wstring TextFromClipboardBlock(const void* data, size_t bytes);

} // namespace Zembra::Widget::Input
