// File lists as other programs hand them over (a DROPFILES header and the names), well formed or
// not, for the clipboard and drag-and-drop tests.
#pragma once

#include <shlobj.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ShellTest {

// The bytes of a file list: header, padding bytes, then the names (wide, or narrow in the system's
// code page), each ended by a null and the list by one more.
inline std::string DropBlock(const std::vector<std::wstring>& names, bool wide, size_t padding = 0) {
    std::string block(sizeof(DROPFILES) + padding, '\0');
    DROPFILES header = {};
    header.pFiles = DWORD(sizeof(DROPFILES) + padding);
    header.fWide = wide;
    memcpy(block.data(), &header, sizeof(header));
    for (const std::wstring& name : names) {
        if (wide) {
            block.append(reinterpret_cast<const char*>(name.c_str()), (name.size() + 1) * sizeof(wchar_t));
        } else {
            std::string narrow(name.size() * 4 + 1, '\0');
            int length = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow.data(), int(narrow.size()),
                                             nullptr, nullptr);
            block.append(narrow.data(), size_t(length > 0 ? length : 1));
        }
    }
    block.append(wide ? sizeof(wchar_t) : 1, '\0');
    return block;
}

// The block with its names' offset changed.
inline std::string WithOffset(std::string block, uint32_t offset) {
    memcpy(block.data(), &offset, sizeof(offset));
    return block;
}

// A movable memory block holding the bytes, as the clipboard and data objects carry them.
inline HGLOBAL GlobalBlock(const std::string& bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory || bytes.empty()) return memory;
    memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    return memory;
}

} // namespace ShellTest
