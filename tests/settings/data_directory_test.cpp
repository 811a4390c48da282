/*
 * Tests where the program keeps its data and how it carries old data over. DataDirVariable sets
 * ZEMBRA_EXPLORER_DATA_DIR around single checks and clears it afterward, and the session and
 * favorites paths are derived from whatever DataDirectory returns. Migration runs against a
 * scratch registry key under the test settings key, with temporary folders as its file base.
 * Scratch keys are deleted both before creation and at destruction, so leftovers from an earlier
 * run cannot change the results. The last test checks the twenty-byte window placement encoding,
 * its registry round trip, and the theme choice.
 */
#include "settings/data_directory.h"

#include "platform/shell_items.h"
#include "settings/settings_key.h"
#include "settings/theme_choice.h"
#include "settings/window_placement.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <knownfolders.h>

#include <string>

using TestSupport::TempDir;

namespace {

bool Exists(const std::wstring& path) {
    // INVALID_FILE_ATTRIBUTES covers missing paths and failed queries alike, so either counts as
    // absent; files and folders both count as present.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Sets ZEMBRA_EXPLORER_DATA_DIR for one test.
class DataDirVariable {
public:
    // Passing nullptr removes the variable, which the "unset" case relies on.
    explicit DataDirVariable(const wchar_t* value) {
        SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_DATA_DIR", value);
    }
    // The variable is removed, not restored to any earlier value.
    ~DataDirVariable() { SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_DATA_DIR", nullptr); }
};

// A registry root of the test's own, standing for HKEY_CURRENT_USER.
class ScratchRoot {
public:
    ScratchRoot() {
        // The process id in the name keeps test processes that run at the same time from sharing a
        // key.
        path_ = App::SettingsKey() + L"\\MigrationScratch" + std::to_wstring(GetCurrentProcessId());
        // Deleting first clears a key left behind by a run that did not finish.
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr);
    }
    ~ScratchRoot() {
        RegCloseKey(key_);
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    HKEY Key() const { return key_; }

    void SetText(const wchar_t* subKey, const wchar_t* name, const wchar_t* value) {
        // The size is in bytes and includes the terminating null: L"old-id" is 7 wide characters,
        // so 14 bytes.
        RegSetKeyValueW(key_, subKey, name, REG_SZ, value, DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
    }
    std::wstring Text(const wchar_t* subKey, const wchar_t* name) {
        wchar_t buffer[256] = {};
        // RegGetValueW takes the size in bytes: 256 wide characters make 512.
        DWORD size = sizeof(buffer);
        if (RegGetValueW(key_, subKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
            return L"<none>";
        return buffer;
    }

private:
    std::wstring path_;
    HKEY key_ = nullptr;
};

} // namespace

TEST(DataDirectory, TheEnvironmentNamesTheFolder) {
    TempDir dir;
    std::wstring chosen = dir.PathOf(L"data");
    {
        DataDirVariable variable(chosen.c_str());
        // The folder did not exist before this call, so the next check shows that DataDirectory
        // makes it.
        EXPECT_EQ(App::DataDirectory(), chosen);
        EXPECT_TRUE(Exists(chosen));
        EXPECT_EQ(App::SessionFilePath(), chosen + L"\\session.ini");
        EXPECT_EQ(App::FavoritesFilePath(), chosen + L"\\favorites.ini");
        // A second call, with the folder now present, must give the same path.
        EXPECT_EQ(App::DataDirectory(), chosen); // an existing folder is fine
    }
    {
        // Only the last component is made: a missing parent means no data directory at all.
        DataDirVariable variable(dir.PathOf(L"no\\such\\parent").c_str());
        // The file paths follow the directory: an empty directory gives empty paths, not names
        // built on an empty base.
        EXPECT_EQ(App::DataDirectory(), L"");
        EXPECT_EQ(App::SessionFilePath(), L"");
        EXPECT_EQ(App::FavoritesFilePath(), L"");
    }
    {
        // A file of that name is not the folder.
        std::wstring file = dir.MakeFile(L"occupied", "x");
        DataDirVariable variable(file.c_str());
        EXPECT_EQ(App::DataDirectory(), L"");
    }
}

// A value the data folder ignores is ignored by the migration too: the old files are then carried
// into the folder actually used, and never when the environment names one.
TEST(DataDirectory, TestRunsKeepAFolderOfTheirOwn) {
    Zembra::EnsureThreadCom();
    std::wstring local = Zembra::KnownFolderPath(FOLDERID_LocalAppData);
    ASSERT_FALSE(local.empty());
    // This is the folder expected under local app data when no usable variable is set.
    std::wstring expected = local + L"\\ZuviroVodazezu.Test";
    TempDir dir;
    const std::wstring named = dir.PathOf(L"named");
    // 300 characters is more than the variable may hold.
    const std::wstring tooLong = L"C:\\" + std::wstring(297, L'x');
    struct Case {
        const wchar_t* value;
        std::wstring dataDirectory;
        std::wstring migrationBase;
    } cases[] = {
        {nullptr, expected, local},
        {L"", expected, local},
        {tooLong.c_str(), expected, local},
        {named.c_str(), named, L""},
    };
    for (const Case& c : cases) {
        DataDirVariable variable(c.value);
        // The label gives only the length, so the 300-character value does not flood the output.
        const std::wstring label = c.value ? std::to_wstring(wcslen(c.value)) + L" characters" : L"unset";
        EXPECT_EQ(App::DataDirectory(), c.dataDirectory) << label;
        // The base is local app data only when the default folder is in use, and empty when the
        // variable names a folder.
        EXPECT_EQ(App::MigrationBase(), c.migrationBase) << label;
    }
    // The default folder was made by the DataDirectory calls above.
    EXPECT_TRUE(Exists(expected));
}

TEST(Migration, CopiesTheOldKeyOnceAndNeverOverNewerSettings) {
    ScratchRoot root;
    root.SetText(L"Software\\Qorix", L"UsageId", L"old-id");
    root.SetText(L"Software\\Qorix\\Nested", L"Inner", L"deep");

    // Only the registry result is checked here.
    App::MigrateOldData(root.Key(), L"");
    EXPECT_EQ(root.Text(L"Software\\ZuviroVodazezu", L"UsageId"), L"old-id");
    // Nested subkeys are carried over, not only the values at the top.
    EXPECT_EQ(root.Text(L"Software\\ZuviroVodazezu\\Nested", L"Inner"), L"deep");

    // The old key changing later is not carried over again.
    root.SetText(L"Software\\Qorix", L"UsageId", L"changed");
    // The new key now exists, so this second run must not overwrite it.
    App::MigrateOldData(root.Key(), L"");
    EXPECT_EQ(root.Text(L"Software\\ZuviroVodazezu", L"UsageId"), L"old-id");
}

TEST(Migration, AnExistingNewKeyIsLeftAlone) {
    ScratchRoot root;
    root.SetText(L"Software\\ZuviroVodazezu", L"UsageId", L"mine");
    root.SetText(L"Software\\Qorix", L"UsageId", L"old-id");
    root.SetText(L"Software\\Qorix", L"Other", L"x");
    App::MigrateOldData(root.Key(), L"");
    EXPECT_EQ(root.Text(L"Software\\ZuviroVodazezu", L"UsageId"), L"mine");
    // The absence of "Other" shows the old key was not merged into an existing new one.
    EXPECT_EQ(root.Text(L"Software\\ZuviroVodazezu", L"Other"), L"<none>");

    ScratchRoot empty; // neither key: nothing is made
    App::MigrateOldData(empty.Key(), L"");
    HKEY key = nullptr;
    // Opening fails, so no new key was made.
    EXPECT_NE(RegOpenKeyExW(empty.Key(), L"Software\\ZuviroVodazezu", 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST(Migration, CopiesTheOldFilesOnlyIntoANewFolder) {
    ScratchRoot root;
    TempDir base;
    base.MakeFile(L"Qorix\\favorites.ini", "C:\\Fav\n");
    App::MigrateOldData(root.Key(), base.Path());
    EXPECT_TRUE(Exists(base.PathOf(L"ZuviroVodazezu\\favorites.ini")));
    // Only files that existed are copied: no session.ini is made.
    EXPECT_FALSE(Exists(base.PathOf(L"ZuviroVodazezu\\session.ini")));

    // Once the new folder exists (even empty), nothing more is copied.
    TempDir other;
    other.MakeFile(L"Qorix\\session.ini", "old");
    // An empty new folder is enough to stop the copy.
    other.MakeFolder(L"ZuviroVodazezu");
    App::MigrateOldData(root.Key(), other.Path());
    EXPECT_FALSE(Exists(other.PathOf(L"ZuviroVodazezu\\session.ini")));

    TempDir nothingOld;
    App::MigrateOldData(root.Key(), nothingOld.Path());
    // With no old folder, the new folder is not made either.
    EXPECT_FALSE(Exists(nothingOld.PathOf(L"ZuviroVodazezu")));
}

TEST(SettingsStore, WindowPlacementIsExactlyTwentyBytes) {
    ScratchRoot root;
    // -1200 is 0xFFFFFB50 in two's complement, so its little-endian bytes are 50 FB FF FF. The
    // maximized flag at byte 16 means the five fields take four bytes each, twenty in all.
    App::WindowPlacementRecord record{-1200, 40, 1024, 768, 1};
    auto bytes = App::EncodeWindowPlacement(record);
    EXPECT_EQ(bytes[0], 0x50); // -1200 little-endian
    EXPECT_EQ(bytes[3], 0xff);
    EXPECT_EQ(bytes[16], 1);

    // Nothing has been written yet, so there is nothing to read.
    EXPECT_FALSE(App::ReadWindowPlacement(root.Key(), L"Settings"));
    ASSERT_TRUE(App::WriteWindowPlacement(root.Key(), L"Settings", record));
    auto read = App::ReadWindowPlacement(root.Key(), L"Settings");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->x, -1200);
    EXPECT_EQ(read->y, 40);
    EXPECT_EQ(read->width, 1024);
    EXPECT_EQ(read->height, 768);
    EXPECT_EQ(read->maximized, 1u);

    // An older or foreign value of another size is ignored.
    RegSetKeyValueW(root.Key(), L"Settings", L"WindowPlacement", REG_BINARY, bytes.data(), 16);
    // Sixteen bytes is too short and 24 is too long; only exactly twenty bytes is accepted.
    EXPECT_FALSE(App::ReadWindowPlacement(root.Key(), L"Settings"));
    uint8_t longer[24] = {};
    RegSetKeyValueW(root.Key(), L"Settings", L"WindowPlacement", REG_BINARY, longer, 24);
    EXPECT_FALSE(App::ReadWindowPlacement(root.Key(), L"Settings"));

    // The theme choice is stored under the same subkey as the placement.
    ASSERT_TRUE(App::WriteThemeChoice(root.Key(), L"Settings", 2));
    EXPECT_EQ(App::ReadThemeChoice(root.Key(), L"Settings"), 2u);
}
