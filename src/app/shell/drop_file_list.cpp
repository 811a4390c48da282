/*
 * Reads a file list that another program hands over, touching only bytes inside the block.
 * ParseDropFileList checks the DROPFILES header and its offset. Names then walks the names unit by
 * unit, wide or narrow as the header's flag says, and narrow names are widened through the system
 * code page. ReadDropFileList locks a memory block and parses it with GlobalSize as the bound.
 * HasUnreadableFileList asks a data object for its list and reports whether that parse fails.
 */
#include "app/shell/drop_file_list.h"

#include <shlobj.h>

#include <cstring>

namespace App::Shell {

namespace {

// The names from offset on, each unit of type Unit; nothing when the list's end lies past size.
template <class Unit>
std::optional<std::vector<std::basic_string<Unit>>> Names(const unsigned char* bytes, size_t offset,
                                                          size_t size) {
    std::vector<std::basic_string<Unit>> names;
    std::basic_string<Unit> name;
    // Unit by unit through memcpy: the offset need not be aligned.
    for (size_t at = offset; size - at >= sizeof(Unit); at += sizeof(Unit)) {
        Unit unit;
        memcpy(&unit, bytes + at, sizeof(Unit));
        if (unit != 0) {
            name += unit;
        } else if (name.empty()) {
            // An empty name is the list's closing null. For example "a\0\0" yields {"a"}, and a
            // lone null yields an empty list rather than nothing.
            return names;
        } else {
            names.push_back(std::move(name));
            name.clear();
        }
    }
    // Running out of bytes before the closing null, even in the middle of a name, is refused.
    return std::nullopt;
}

std::wstring Widened(const std::string& name) {
    int length = MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), wide.data(), length);
    return wide;
}

} // namespace

std::optional<std::vector<std::wstring>> ParseDropFileList(const void* bytes, size_t size) {
    if (!bytes || size < sizeof(DROPFILES)) return std::nullopt;
    DROPFILES header;
    memcpy(&header, bytes, sizeof(header));
    size_t offset = header.pFiles;
    // The offset may not point back into the header. An offset equal to size passes this check,
    // but Names then finds no closing null and refuses.
    if (offset < sizeof(DROPFILES) || offset > size) return std::nullopt;
    const auto* base = static_cast<const unsigned char*>(bytes);
    if (header.fWide) return Names<wchar_t>(base, offset, size);
    std::optional<std::vector<std::string>> narrow = Names<char>(base, offset, size);
    if (!narrow) return std::nullopt;
    std::vector<std::wstring> names;
    for (const std::string& name : *narrow)
        names.push_back(Widened(name));
    return names;
}

std::optional<std::vector<std::wstring>> ReadDropFileList(HGLOBAL block) {
    if (!block) return std::nullopt;
    size_t size = GlobalSize(block);
    const void* bytes = GlobalLock(block);
    if (!bytes) return std::nullopt;
    std::optional<std::vector<std::wstring>> names = ParseDropFileList(bytes, size);
    GlobalUnlock(block);
    return names;
}

bool HasUnreadableFileList(IDataObject* object) {
    if (!object) return false;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    // No file list at all is nothing to refuse: other data goes to the shell as it is.
    if (FAILED(object->GetData(&format, &medium))) return false;
    // A list in any medium but memory counts as unreadable, as does one that fails to parse.
    bool unreadable = medium.tymed != TYMED_HGLOBAL || !ReadDropFileList(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return unreadable;
}

} // namespace App::Shell
