#include "explorer/text_file.h"

#include "explorer/paths.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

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
    static std::atomic<uint32_t> counter{0};
    return TemporaryFileName(path, CurrentTemporaryWriter(), ++counter);
}

uint64_t Ticks(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

constexpr std::wstring_view TemporarySuffix = L".tmp";
constexpr size_t StartDigits = 16;

unsigned DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return unsigned(c - L'0');
    if (c >= L'a' && c <= L'f') return unsigned(c - L'a' + 10);
    if (c >= L'A' && c <= L'F') return unsigned(c - L'A' + 10);
    return 99;
}

// All of text as a number in base that is at most max; false for anything else.
bool ParseNumber(std::wstring_view text, unsigned base, uint64_t max, uint64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (wchar_t c : text) {
        unsigned digit = DigitValue(c);
        if (digit >= base || value > (max - digit) / base) return false;
        value = value * base + digit;
    }
    return true;
}

// The writer of a temporary file of the file named leaf, read from the temporary's name; false for
// any other name.
bool TemporaryWriterOf(std::wstring_view name, std::wstring_view leaf, TemporaryWriter& writer) {
    // Names that differ only in case are one file to the file system, and so one file to save.
    if (name.size() <= leaf.size() + TemporarySuffix.size() || name[leaf.size()] != L'.' ||
        CompareStringOrdinal(name.data(), int(leaf.size()), leaf.data(), int(leaf.size()), TRUE) != CSTR_EQUAL ||
        !name.ends_with(TemporarySuffix))
        return false;
    std::wstring_view rest = name.substr(leaf.size() + 1, name.size() - leaf.size() - 1 - TemporarySuffix.size());
    size_t first = rest.find(L'-');
    size_t second = first == std::wstring_view::npos ? first : rest.find(L'-', first + 1);
    if (second == std::wstring_view::npos || second - first - 1 != StartDigits) return false;
    uint64_t process = 0, started = 0, sequence = 0;
    if (!ParseNumber(rest.substr(0, first), 10, UINT32_MAX, process) ||
        !ParseNumber(rest.substr(first + 1, StartDigits), 16, UINT64_MAX, started) ||
        !ParseNumber(rest.substr(second + 1), 10, UINT32_MAX, sequence))
        return false;
    writer.process = uint32_t(process);
    writer.started = started;
    return true;
}

// Whether the process that wrote a temporary file still runs. Unless the system says plainly that
// it ended, or that its id now belongs to a process started at another moment, it counts as
// running: a temporary file another window is writing right now must never be taken away.
bool StillRuns(const TemporaryWriter& writer) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, writer.process);
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER; // the id names no process at all
    bool runs = WaitForSingleObject(process, 0) != WAIT_OBJECT_0;
    FILETIME created, exited, kernel, user;
    // A writer that could not tell its own start is known by its id alone.
    if (runs && writer.started != 0 && GetProcessTimes(process, &created, &exited, &kernel, &user))
        runs = Ticks(created) == writer.started;
    CloseHandle(process);
    return runs;
}

} // namespace

void RemoveLeftTemporaries(const std::wstring& path) {
    size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos || separator + 1 == path.size()) return;
    const std::wstring folder = path.substr(0, separator + 1);
    const std::wstring leaf = path.substr(separator + 1);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(ExtendedPath(folder + leaf + L".*").c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        TemporaryWriter writer;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && TemporaryWriterOf(data.cFileName, leaf, writer) &&
            !StillRuns(writer))
            DeleteFileW(ExtendedPath(folder + data.cFileName).c_str());
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

TemporaryWriter CurrentTemporaryWriter() {
    static const TemporaryWriter current = [] {
        TemporaryWriter writer;
        writer.process = GetCurrentProcessId();
        FILETIME created, exited, kernel, user;
        if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) writer.started = Ticks(created);
        return writer;
    }();
    return current;
}

std::wstring TemporaryFileName(const std::wstring& path, const TemporaryWriter& writer, uint32_t sequence) {
    wchar_t started[StartDigits + 1] = {};
    swprintf(started, StartDigits + 1, L"%016llx", static_cast<unsigned long long>(writer.started));
    return path + L"." + std::to_wstring(writer.process) + L"-" + started + L"-" + std::to_wstring(sequence) +
           std::wstring(TemporarySuffix);
}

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
