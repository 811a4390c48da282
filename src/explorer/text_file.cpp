#include "explorer/text_file.h"

#include "explorer/paths.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace Zembra::Explorer {

namespace {

struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// Another process may hold the file for a moment (a window saving, a scanner, a backup): such
// errors pass, so reads and replaces try again for about half a second before they give up.
bool IsPassing(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

constexpr int Attempts = 50;
constexpr DWORD AttemptPause = 10; // milliseconds

template <class F>
bool Retried(F&& attempt) {
    for (int i = 1;; ++i) {
        if (attempt()) return true;
        DWORD error = GetLastError();
        if (i == Attempts || !IsPassing(error)) {
            SetLastError(error);
            return false;
        }
        Sleep(AttemptPause);
    }
}

// Unique to this process and this call: two windows, or two threads, saving one file at once must
// never write, rename or delete each other's temporary file.
std::wstring TemporaryName(const std::wstring& path) {
    static std::atomic<unsigned> counter{0};
    return path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".tmp";
}

} // namespace

bool IsMissingFileError(uint32_t error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

TextFileRead ReadTextFile(const std::wstring& path) {
    TextFileRead result;
    // Sharing writing and deleting lets a writer replace the file while it is read: the handle
    // keeps reading the old text whole.
    const std::wstring extended = ExtendedPath(path);
    Handle file{INVALID_HANDLE_VALUE};
    if (!Retried([&] {
            file.h = CreateFileW(extended.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            return file.h != INVALID_HANDLE_VALUE;
        })) {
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
    // Nothing larger than a read accepts: such a file would be written, reported saved, and then
    // never read again.
    if (text.size() > MaxTextFileBytes) return false;
    std::string bytes;
    if (!text.empty()) {
        int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
        if (count <= 0) return false;
        if (static_cast<uint64_t>(count) > MaxTextFileBytes) return false;
        bytes.resize(count);
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), count, nullptr,
                            nullptr);
    }
    std::wstring tmp = ExtendedPath(TemporaryName(path));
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
    const std::wstring target = ExtendedPath(path);
    if (ok)
        ok = Retried([&] {
            return MoveFileExW(tmp.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        });
    if (!ok) DeleteFileW(tmp.c_str());
    return ok;
}

bool HasLineBreak(std::wstring_view value) {
    return value.find_first_of(L"\r\n") != std::wstring_view::npos;
}

} // namespace Zembra::Explorer
