/*
 * Tests how command-line arguments become a path to open and a new-window flag. The fixture makes
 * Data, Other and Data\notes.txt in a temporary folder and runs each test from its work subfolder,
 * so relative arguments such as ..\Data resolve against it. TearDown restores the old current
 * directory and clears ZV_TEST_ROOT. The tables show that the first existing folder wins, a file
 * opens its parent folder, environment variables and shell: names expand, device names are passed
 * over, and names ending in a space or a dot keep their exact spelling.
 */
#include "startup/command_line.h"

#include "explorer/paths.h"
#include "platform/shell_items.h"
#include "support/look_alikes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <knownfolders.h>
#include <windows.h>

using App::ParseArguments;
using Zembra::Explorer::SameLocation;

namespace {

// Runs with the current directory set to a folder of the test's own, and restores it.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t saved[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, saved);
        saved_ = saved;
        folder_ = dir_.MakeFolder(L"Data");
        other_ = dir_.MakeFolder(L"Other");
        file_ = dir_.MakeFile(L"Data\\notes.txt", "x");
        // work is a sibling of Data, so ..\Data from here names folder_.
        ASSERT_TRUE(SetCurrentDirectoryW(dir_.MakeFolder(L"work").c_str()));
    }
    void TearDown() override {
        SetCurrentDirectoryW(saved_.c_str());
        // Cleared here so it cannot reach later tests, even when ArgumentTable stops partway.
        SetEnvironmentVariableW(L"ZV_TEST_ROOT", nullptr);
    }

    TestSupport::TempDir dir_;
    std::wstring saved_, folder_, other_, file_;
};

} // namespace

TEST_F(CommandLineTest, ArgumentTable) {
    SetEnvironmentVariableW(L"ZV_TEST_ROOT", dir_.Path().c_str());
    std::wstring missing = dir_.PathOf(L"missing");
    struct Case {
        std::vector<std::wstring> arguments;
        std::wstring path;
        bool newWindow;
    };
    // Reading the table: a missing path, an empty argument or an unknown option is passed over for
    // the next argument, and an earlier folder beats a later one. Quotes, surrounding spaces and a
    // trailing backslash are stripped, and --new-window is matched only in lower case.
    const Case cases[] = {
        {{L"prog"}, L"", false},
        {{L"prog", L"--new-window"}, L"", true},
        {{L"prog", L"--NEW-WINDOW"}, L"", false},
        {{L"prog", L"-x", folder_}, folder_, false},
        {{L"prog", missing, folder_}, folder_, false},
        {{L"prog", folder_, other_}, folder_, false},
        {{L"prog", file_}, folder_, false},
        {{L"prog", folder_, L"--new-window"}, folder_, true},
        {{L"prog", L"", folder_}, folder_, false},
        {{L"prog", L"  \"" + folder_ + L"\\\" "}, folder_, false},
        {{L"prog", L"..\\Data"}, folder_, false},
        {{L"prog", L"..\\Data\\notes.txt"}, folder_, false},
        {{L"prog", L"%ZV_TEST_ROOT%\\Other"}, other_, false},
        {{L"prog", missing}, L"", false},
        // Device names are not folders or files to open: as if no argument was given.
        {{L"prog", L"con"}, L"", false},
        {{L"prog", L"con.txt"}, L"", false},
        {{L"prog", L"NUL", folder_}, folder_, false},
        {{L"prog", L"\\\\.\\con"}, L"", false},
    };
    for (const Case& c : cases) {
        App::CommandLine result = ParseArguments(c.arguments);
        // The label is the first argument after the program name.
        std::wstring label = c.arguments.size() > 1 ? c.arguments[1] : L"(none)";
        EXPECT_EQ(result.newWindow, c.newWindow) << label;
        // An expected empty path is compared exactly; otherwise SameLocation allows a different
        // spelling of the same place.
        if (c.path.empty())
            EXPECT_EQ(result.path, L"") << label;
        else
            EXPECT_TRUE(SameLocation(result.path, c.path)) << label << " gave " << result.path;
    }
}

TEST_F(CommandLineTest, AFolderWhoseNameEndsInASpaceOrADotOpensItselfNotItsLookAlike) {
    // The folders with and without a trailing space or dot all exist side by side, so a trimmed
    // name would open the wrong one.
    for (const wchar_t* name : {L"box", L"box ", L"box.", L"box\\inner", L"box \\inner", L"box.\\inner"})
        ASSERT_TRUE(TestSupport::MakeExactFolder(dir_.Path(), name)) << name;
    struct Case {
        std::wstring argument;
        std::wstring opened; // relative to the scratch folder
    };
    const Case cases[] = {
        {dir_.PathOf(L"box "), L"box "},
        {dir_.PathOf(L"box"), L"box"},
        {L"..\\box ", L"box "},
        {L"..\\box \\inner", L"box \\inner"},
        {L"..\\box.", L"box."},
        {dir_.PathOf(L"box.\\inner"), L"box.\\inner"},
        {L"\"" + dir_.PathOf(L"box ") + L"\"", L"box "},
    };
    // Exact equality here, not SameLocation, so the trailing space or dot must survive in the
    // result.
    for (const Case& c : cases)
        EXPECT_EQ(ParseArguments({L"prog", c.argument}).path, dir_.PathOf(c.opened))
            << testing::PrintToString(c.argument);
}

TEST_F(CommandLineTest, ShellFolderNamesResolve) {
    Zembra::EnsureThreadCom();
    std::wstring downloads = Zembra::KnownFolderPath(FOLDERID_Downloads);
    // Downloads must be of the same kind as the known folders in the shell-item test before the
    // shell: name is compared with it.
    ASSERT_EQ(Zembra::Explorer::PathKind(downloads), 2);
    EXPECT_TRUE(SameLocation(ParseArguments({L"prog", L"shell:Downloads"}).path, downloads));
}

TEST(CommandLine, TheProcessCommandLineIsSplitAndItsOptionsIgnored) {
    // This test program is started with options only ("--gtest_..."), or with none.
    App::CommandLine result = App::ParseCommandLine();
    EXPECT_EQ(result.path, L"");
    EXPECT_FALSE(result.newWindow);
}
