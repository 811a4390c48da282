#include "explorer/text_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace Zembra::Explorer;
using TestSupport::TempDir;

namespace {

std::string Bytes(const std::wstring& path) {
    std::string out;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) out.append(buffer, read);
    CloseHandle(file);
    return out;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

} // namespace

TEST(TextFile, ReadsUtf8WithOrWithoutAMark) {
    TempDir dir;
    struct Case {
        std::string bytes;
        bool ok;
        std::wstring text;
    };
    const Case cases[] = {
        {"", true, L""},
        {"\xEF\xBB\xBF", true, L""},
        {"\xEF\xBB\xBFhello\r\n", true, L"hello\r\n"},
        {"\xED\x95\x9C\xEA\xB5\xAD", true, L"한국"},
        {"a\xFF" "b", true, L"a\xFFFD" "b"},
        {std::string("a\0b", 3), true, std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        std::wstring path = dir.MakeFile(L"f.txt", c.bytes);
        TextFileRead read = ReadTextFile(path);
        EXPECT_EQ(read.ok, c.ok) << c.bytes;
        EXPECT_EQ(read.text, c.text) << c.bytes;
    }
    TextFileRead missing = ReadTextFile(dir.PathOf(L"missing.txt"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, uint32_t(ERROR_FILE_NOT_FOUND));
    TextFileRead folder = ReadTextFile(dir.MakeFolder(L"a folder"));
    EXPECT_FALSE(folder.ok);
    EXPECT_NE(folder.error, 0u);
}

TEST(TextFile, FilesOver16MiBAreNotRead) {
    TempDir dir;
    std::string limit(MaxTextFileBytes, 'x');
    EXPECT_TRUE(ReadTextFile(dir.MakeFile(L"limit.txt", limit)).ok);
    limit.push_back('x');
    TextFileRead over = ReadTextFile(dir.MakeFile(L"over.txt", limit));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, uint32_t(ERROR_FILE_TOO_LARGE));
}

TEST(TextFile, AtomicWriteReplacesWholeOrNotAtAll) {
    TempDir dir;
    std::wstring path = dir.PathOf(L"session.ini");
    ASSERT_TRUE(WriteTextFileAtomic(path, L"first 한\n"));
    EXPECT_EQ(Bytes(path), "first \xED\x95\x9C\n"); // UTF-8, no mark
    ASSERT_TRUE(WriteTextFileAtomic(path, L"second\n"));
    EXPECT_EQ(Bytes(path), "second\n");
    EXPECT_FALSE(Exists(path + L".tmp"));
    ASSERT_TRUE(WriteTextFileAtomic(path, L""));
    EXPECT_EQ(Bytes(path), "");

    // The replace fails while another program holds the file open without sharing: the old file
    // stays as it was and no temporary file is left behind.
    ASSERT_TRUE(WriteTextFileAtomic(path, L"kept\n"));
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteTextFileAtomic(path, L"lost\n"));
    CloseHandle(holder);
    EXPECT_EQ(Bytes(path), "kept\n");
    EXPECT_FALSE(Exists(path + L".tmp"));

    // A folder where the file should be is left alone.
    std::wstring folder = dir.MakeFolder(L"occupied");
    EXPECT_FALSE(WriteTextFileAtomic(folder, L"x"));
    EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(Exists(folder + L".tmp"));

    // Nowhere to write the temporary file.
    EXPECT_FALSE(WriteTextFileAtomic(dir.PathOf(L"no\\such\\folder\\f.ini"), L"x"));
}
