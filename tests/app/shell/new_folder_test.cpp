/*
 * Checks CreateNewFolder, which takes a parent folder, a base name and an error out-value, and
 * optionally a creator called once for each candidate path; it returns the name it made or an
 * empty string. It also checks ErrorText, which turns a system error code into message text. The
 * tests cover names taken by files, a parent whose name ends in a dot, stopping on errors and the
 * limit of 999 tries.
 */
#include "app/shell/new_folder.h"

#include "app/shell/error_text.h"
#include "shell_test_support.h"
#include "support/look_alikes.h"

#include <map>

#include <vector>

using App::Shell::CreateNewFolder;
using App::Shell::ErrorText;

TEST(NewFolder, TakesTheFirstFreeNumberedName) {
    TestSupport::TempDir temp;
    temp.MakeFolder(L"New folder");
    temp.MakeFile(L"New folder (2)");
    // The value starts at 1, so the later check for 0 shows that a successful call clears it.
    uint32_t error = 1;
    // A file takes a name just as a folder does: the bare name and "(2)" are both in use, so the
    // first free name is "(3)".
    EXPECT_EQ(CreateNewFolder(temp.Path(), L"New folder", error), L"New folder (3)");
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(GetFileAttributesW(temp.PathOf(L"New folder (3)").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(CreateNewFolder(temp.Path(), L"Other", error), L"Other");
}

TEST(NewFolder, IsMadeInAFolderWhoseNameEndsInADotNotInItsLookAlike) {
    TestSupport::TempDir temp;
    ASSERT_TRUE(TestSupport::MakeLookAlikes(temp.Path()));
    uint32_t error = 1;
    // Win32 path handling drops a trailing dot from a name, so a path through "data." could land
    // in "data". The two snapshots show the folder went into "data." only.
    EXPECT_EQ(CreateNewFolder(temp.PathOf(L"data."), L"New folder", error), L"New folder");
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(ShellTest::Snapshot(temp.PathOf(L"data.")),
              (std::map<std::wstring, std::string>{
                  {L"dotted.txt", "dotted"}, {L"inner\\", ""}, {L"New folder\\", ""}}));
    EXPECT_EQ(ShellTest::Snapshot(temp.PathOf(L"data")),
              (std::map<std::wstring, std::string>{{L"plain.txt", "plain"}}));
}

TEST(NewFolder, AnErrorOtherThanATakenNameStopsAtOnce) {
    TestSupport::TempDir temp;
    std::wstring file = temp.MakeFile(L"plain file");
    uint32_t error = 0;
    // A file given as the parent makes creation fail with ERROR_PATH_NOT_FOUND, and no numbered
    // retry follows.
    EXPECT_EQ(CreateNewFolder(file, L"New folder", error), L"");
    EXPECT_EQ(error, uint32_t(ERROR_PATH_NOT_FOUND));

    std::vector<std::wstring> tried;
    auto denyThird = [&](const std::wstring& path) -> uint32_t {
        tried.push_back(path);
        // The first two candidates report a taken name and the third reports ERROR_ACCESS_DENIED.
        // The list of tried paths shows that no fourth name is tried after that.
        return tried.size() < 3 ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED;
    };
    EXPECT_EQ(CreateNewFolder(L"C:\\locked", L"New folder", error, denyThird), L"");
    EXPECT_EQ(error, uint32_t(ERROR_ACCESS_DENIED));
    EXPECT_EQ(tried, (std::vector<std::wstring>{L"C:\\locked\\New folder", L"C:\\locked\\New folder (2)",
                                                L"C:\\locked\\New folder (3)"}));
}

TEST(NewFolder, GivesUpAfterNineHundredNinetyNineTakenNames) {
    std::wstring last;
    int attempts = 0;
    // Every name is taken: the bare name and then "(2)" through "(999)" make 999 attempts. The
    // error reported is the last one, ERROR_ALREADY_EXISTS.
    auto taken = [&](const std::wstring& path) -> uint32_t {
        ++attempts;
        last = path;
        return ERROR_ALREADY_EXISTS;
    };
    uint32_t error = 0;
    EXPECT_EQ(CreateNewFolder(L"C:\\full", L"New folder", error, taken), L"");
    EXPECT_EQ(attempts, 999);
    EXPECT_EQ(last, L"C:\\full\\New folder (999)");
    EXPECT_EQ(error, uint32_t(ERROR_ALREADY_EXISTS));
}

TEST(ErrorText, SystemTextWithoutTrailingBreaks) {
    for (uint32_t code : {uint32_t(ERROR_ACCESS_DENIED), uint32_t(ERROR_PATH_NOT_FOUND)}) {
        std::wstring text = ErrorText(code);
        ASSERT_FALSE(text.empty());
        // The last character may not be a carriage return, a line feed or a space.
        EXPECT_EQ(std::wstring(L"\r\n ").find(text.back()), std::wstring::npos);
    }
    EXPECT_NE(ErrorText(ERROR_ACCESS_DENIED), ErrorText(ERROR_PATH_NOT_FOUND));
    // A code with no system message gives an empty string rather than a placeholder.
    EXPECT_EQ(ErrorText(0x2ABCDEF0u), L"");
}
