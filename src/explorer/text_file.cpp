#include "explorer/text_file.h"

#include "explorer/paths.h"

#include <windows.h>

#include <string>

namespace Zembra::Explorer {

namespace {

struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

} // namespace

TextFileRead ReadTextFile(const std::wstring& path) {
    TextFileRead result;
    Handle file{CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) {
        result.error = GetLastError();
        return result;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.h, &size)) {
        result.error = GetLastError();
        return result;
    }
    if (static_cast<uint64_t>(size.QuadPart) > MaxTextFileBytes) {
        result.error = ERROR_FILE_TOO_LARGE;
        return result;
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty()) {
        if (!ReadFile(file.h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
            result.error = GetLastError();
            return result;
        }
        if (read != bytes.size()) {
            result.error = ERROR_HANDLE_EOF; // the file shrank while it was read
            return result;
        }
    }
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (start == bytes.size()) {
        result.ok = true;
        return result;
    }
    int count = static_cast<int>(bytes.size() - start);
    int wide = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, count, nullptr, 0);
    if (wide <= 0) {
        result.error = ERROR_NO_UNICODE_TRANSLATION;
        return result;
    }
    result.text.resize(wide);
    MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, count, result.text.data(), wide);
    result.ok = true;
    return result;
}

bool WriteTextFileAtomic(const std::wstring& path, const std::wstring& text) {
    std::string bytes;
    if (!text.empty()) {
        int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
        if (count <= 0) return false;
        bytes.resize(count);
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), count, nullptr,
                            nullptr);
    }
    std::wstring tmp = ExtendedPath(path + L".tmp");
    HANDLE file = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size());
    // The data must be on the disk before the new file takes the old one's place: after a power
    // cut the name then points at the complete old text or the complete new one.
    ok = ok && FlushFileBuffers(file);
    CloseHandle(file);
    if (ok) ok = MoveFileExW(tmp.c_str(), ExtendedPath(path).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(tmp.c_str());
    return ok;
}

bool HasLineBreak(const std::wstring& value) { return value.find_first_of(L"\r\n") != std::wstring::npos; }

} // namespace Zembra::Explorer
