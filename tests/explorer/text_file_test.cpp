#include "explorer/text_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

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
    // The new text takes the old file's place instead of rewriting it: a second name for the old
    // file still holds the old text.
    ASSERT_TRUE(CreateHardLinkW(dir.PathOf(L"old link").c_str(), path.c_str(), nullptr));
    ASSERT_TRUE(WriteTextFileAtomic(path, L"second\n"));
    EXPECT_EQ(Bytes(path), "second\n");
    EXPECT_EQ(Bytes(dir.PathOf(L"old link")), "first \xED\x95\x9C\n");
    ASSERT_TRUE(DeleteFileW(dir.PathOf(L"old link").c_str()));
    EXPECT_EQ(TestSupport::NamesIn(dir.Path()),
              std::vector<std::wstring>{L"session.ini"}); // no temporary file left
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
    EXPECT_EQ(TestSupport::NamesIn(dir.Path()), std::vector<std::wstring>{L"session.ini"});

    // A folder where the file should be is left alone.
    std::wstring folder = dir.MakeFolder(L"occupied");
    EXPECT_FALSE(WriteTextFileAtomic(folder, L"x"));
    EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(TestSupport::NamesIn(dir.Path()).size(), 2u);

    // Nowhere to write the temporary file.
    EXPECT_FALSE(WriteTextFileAtomic(dir.PathOf(L"no\\such\\folder\\f.ini"), L"x"));
}

TEST(TextFile, WritesNothingLargerThanAReadAccepts) {
    TempDir dir;
    std::wstring path = dir.PathOf(L"session.ini");
    ASSERT_TRUE(WriteTextFileAtomic(path, L"kept\n"));
    // Over the limit in UTF-16 units, and over it only once encoded (three bytes a syllable).
    const std::wstring tooLong[] = {std::wstring(MaxTextFileBytes + 1, L'x'),
                                    std::wstring(MaxTextFileBytes / 3 + 1, L'한')};
    for (const std::wstring& text : tooLong) {
        EXPECT_FALSE(WriteTextFileAtomic(path, text)) << text.size();
        EXPECT_TRUE(Bytes(path) == "kept\n"); // not printed: the text is 16 MiB
    }
    EXPECT_EQ(TestSupport::NamesIn(dir.Path()).size(), 1u);
    ASSERT_TRUE(WriteTextFileAtomic(path, std::wstring(MaxTextFileBytes, L'x')));
    EXPECT_TRUE(ReadTextFile(path).ok);
}

TEST(TextFile, BusyFilesAreToldFromMissingOnes) {
    TempDir dir;
    std::wstring path = dir.MakeFile(L"session.ini", "text\n");
    // Held without sharing for longer than a read waits: the read fails, but not as a missing file.
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    TextFileRead busy = ReadTextFile(path);
    EXPECT_FALSE(busy.ok);
    EXPECT_FALSE(IsMissingFileError(busy.error)) << busy.error;
    // Held for a moment: the read waits for it.
    std::thread release([holder] {
        Sleep(100);
        CloseHandle(holder);
    });
    TextFileRead later = ReadTextFile(path);
    release.join();
    EXPECT_TRUE(later.ok);
    EXPECT_EQ(later.text, L"text\n");
    EXPECT_TRUE(IsMissingFileError(ReadTextFile(dir.PathOf(L"missing.ini")).error));
    EXPECT_TRUE(IsMissingFileError(ReadTextFile(dir.PathOf(L"no\\folder\\missing.ini")).error));
}

TEST(TextFile, WritersAndReadersAtOnceNeverLoseAText) {
    // Two windows saving one file while a third reads it: every save and every read succeeds, every
    // read sees one whole text, and no temporary file is left behind.
    TempDir dir;
    const std::wstring path = dir.PathOf(L"session.ini");
    const std::wstring texts[] = {std::wstring(20000, L'a') + L"\n", std::wstring(30000, L'b') + L"\n"};
    ASSERT_TRUE(WriteTextFileAtomic(path, texts[0]));
    std::atomic<int> failedSaves{0}, badReads{0};
    std::atomic<bool> writing{true};
    auto writer = [&](const std::wstring& text) {
        for (int i = 0; i < 40; ++i)
            if (!WriteTextFileAtomic(path, text)) ++failedSaves;
    };
    std::thread reader([&] {
        while (writing) {
            TextFileRead read = ReadTextFile(path);
            if (!read.ok || (read.text != texts[0] && read.text != texts[1])) ++badReads;
            Sleep(5); // a window reading at start-up, not a reader that never lets go
        }
    });
    std::thread first(writer, texts[0]), second(writer, texts[1]);
    first.join();
    second.join();
    writing = false;
    reader.join();
    EXPECT_EQ(failedSaves, 0);
    EXPECT_EQ(badReads, 0);
    EXPECT_EQ(TestSupport::NamesIn(dir.Path()), std::vector<std::wstring>{L"session.ini"});
}

namespace {

// A process that has ended: started, waited for and let go of here, so its id names nothing now or
// names a later process.
TemporaryWriter EndedProcess() {
    TemporaryWriter writer;
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring program = std::wstring(system) + L"\\cmd.exe";
    std::wstring command = L"cmd.exe /c exit 0";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info))
        return writer;
    WaitForSingleObject(info.hProcess, INFINITE);
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(info.hProcess, &created, &exited, &kernel, &user)) {
        writer.process = info.dwProcessId;
        writer.started = (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return writer;
}

std::wstring Leaf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

} // namespace

TEST(TextFile, TheTemporaryFilesOfItsFileThatEndedProcessesLeftAreRemovedApartFromTheSave) {
    TempDir dir;
    const std::wstring path = dir.PathOf(L"session.ini");
    const TemporaryWriter ended = EndedProcess();
    ASSERT_NE(ended.process, 0u);
    const TemporaryWriter running = CurrentTemporaryWriter();
    ASSERT_NE(running.started, 0u);
    // This process's id, but a process started at another moment: the id was given again.
    const TemporaryWriter reused{running.process, running.started - 1};
    const std::wstring removed[] = {
        TemporaryFileName(path, ended, 1),
        TemporaryFileName(path, reused, 2),
        TemporaryFileName(dir.PathOf(L"SESSION.ini"), ended, 3),
    };
    const std::wstring kept[] = {
        TemporaryFileName(path, running, 4),                   // another window saving right now
        TemporaryFileName(dir.PathOf(L"other.ini"), ended, 1), // another file's
        TemporaryFileName(dir.PathOf(L"session.ini2"), ended, 1),
        TemporaryFileName(dir.PathOf(L"x.session.ini"), ended, 1),
        TemporaryFileName(path, ended, 1) + L".bak",
        path + L".tmp",
        path + L".bak",
        path + L"." + std::to_wstring(ended.process) + L"-1.tmp",
        path + L"." + std::to_wstring(ended.process) + L"-00000000000000zz-1.tmp",
    };
    for (const std::wstring& file : removed) dir.MakeFile(Leaf(file), "left");
    for (const std::wstring& file : kept) dir.MakeFile(Leaf(file), "kept");
    const std::wstring folder = dir.MakeFolder(Leaf(TemporaryFileName(path, ended, 9)));

    // A save reads no folder (the window saves on its own thread): the left files stay until the
    // clean-up, which a worker runs.
    ASSERT_TRUE(WriteTextFileAtomic(path, L"saved\n"));
    EXPECT_EQ(TestSupport::NamesIn(dir.Path()).size(), std::size(removed) + std::size(kept) + 2);
    RemoveLeftTemporaries(path);
    std::vector<std::wstring> expected = {L"session.ini", Leaf(folder)};
    for (const std::wstring& file : kept) expected.push_back(Leaf(file));
    std::sort(expected.begin(), expected.end());
    std::vector<std::wstring> names = TestSupport::NamesIn(dir.Path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Bytes(path), "saved\n");
}
