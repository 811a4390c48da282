/*
 * Implements IClipboard over the Win32 clipboard: each call opens it for the owner window, moves
 * CF_UNICODETEXT text in or out through a locked global block, and closes it before returning.
 * Reading is bounded by the block's size instead of relying on a terminating zero.
 */
#include "widget/input/clipboard.h"

#include <cstring>

namespace Zembra::Widget::Input {

SystemClipboard& SystemClipboard::Instance() {
    static SystemClipboard instance;
    return instance;
}

std::wstring TextFromClipboardBlock(const void* data, size_t bytes) {
    if (!data) return {};
    const auto* units = static_cast<const wchar_t*>(data);
    // A block of odd size rounds down: wchar_t is two bytes on Windows, so a 7-byte block gives 3
    // units and its last byte is never read.
    const size_t capacity = bytes / sizeof(wchar_t);
    size_t length = 0;
    while (length < capacity && units[length] != 0)
        ++length;
    return std::wstring(units, length);
}

bool SystemClipboard::GetText(HWND owner, std::wstring& out) {
    if (!OpenClipboard(owner)) return false;
    bool ok = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const void* p = GlobalLock(data)) {
            out = TextFromClipboardBlock(p, GlobalSize(data));
            GlobalUnlock(data);
            ok = true;
        }
    }
    // Reached after every successful open, so a missing format or failed lock still releases the
    // clipboard.
    CloseClipboard();
    return ok;
}

bool SystemClipboard::SetText(HWND owner, std::wstring_view text) {
    if (!OpenClipboard(owner)) return false;
    bool ok = false;
    if (EmptyClipboard()) {
        // One extra unit for the zero: 5 characters take 12 bytes.
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (auto* p = static_cast<wchar_t*>(GlobalLock(block))) {
                if (!text.empty()) std::memcpy(p, text.data(), text.size() * sizeof(wchar_t));
                p[text.size()] = 0;
                GlobalUnlock(block);
                // The system owns the block once it is taken.
                ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
            }
            // Freed only when SetClipboardData did not take the block, which includes a failed
            // lock.
            if (!ok) GlobalFree(block);
        }
    }
    CloseClipboard();
    return ok;
}

} // namespace Zembra::Widget::Input
