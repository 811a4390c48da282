/*
 * Creates files and folders under exact names, including names ending in a dot or a space, through
 * the extended path form that skips the usual name trimming. MakeLookAlikes builds a fixed set of
 * such names beside their trimmed twins. Each gets distinct content, so a test can tell which one
 * it opened.
 */
#include "support/look_alikes.h"

#include <windows.h>

#include <string_view>

namespace TestSupport {

namespace {

// Spelt out here rather than taken from the program, so the fixture stands whatever the program
// does with such names.
std::wstring Exact(const std::wstring& folder, std::wstring_view name) {
    // The extended prefix passes the name through without trimming trailing dots or spaces.
    return L"\\\\?\\" + folder + L"\\" + std::wstring(name);
}

} // namespace

bool MakeExactFile(const std::wstring& folder, std::wstring_view name, std::string_view content) {
    // CREATE_NEW fails if the name already exists, so a look-alike cannot replace its twin.
    HANDLE file = CreateFileW(Exact(folder, name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as a failure.
    bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) &&
              written == content.size();
    CloseHandle(file);
    return ok;
}

bool MakeExactFolder(const std::wstring& folder, std::wstring_view name) {
    return CreateDirectoryW(Exact(folder, name).c_str(), nullptr) != FALSE;
}

bool MakeLookAlikes(const std::wstring& folder) {
    // Stops at the first failure; each folder is made before the files inside it, so the order
    // matters.
    return MakeExactFile(folder, L"report", "abc") && MakeExactFile(folder, L"report.", "abcdefg") &&
           MakeExactFile(folder, L"notes", "n") && MakeExactFile(folder, L"notes ", "nn") &&
           MakeExactFolder(folder, L"data") && MakeExactFile(folder, L"data\\plain.txt", "plain") &&
           MakeExactFolder(folder, L"data.") && MakeExactFile(folder, L"data.\\dotted.txt", "dotted") &&
           MakeExactFolder(folder, L"data.\\inner");
}

} // namespace TestSupport
