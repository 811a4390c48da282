/*
 * Tests the shell helpers one by one: resolving a shortcut to its target folder, finding a known
 * folder, refusing to start a drag, and starting a copy of the program with the test variables
 * taken out of its environment. The fixture supplies OLE, a temporary folder and an owner window,
 * and MakeShortcut writes real .lnk files through the shell's link object.
 */
#include "app/shell/shell_services.h"

#include "app/shell/start_drag.h"
#include "explorer/paths.h"
#include "shell_test_support.h"
#include "support/temp_dir.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <fstream>
#include <iterator>

using namespace App::Shell;
using Zembra::ComPtr;

namespace {

// Each step runs only if the one before it succeeded, so the first failure ends in false; Save
// with TRUE makes the link file the object's current file.
bool MakeShortcut(const std::wstring& link, const std::wstring& target) {
    ComPtr<IShellLinkW> shortcut;
    ComPtr<IPersistFile> file;
    return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      shortcut.PutVoid())) &&
           SUCCEEDED(shortcut->SetPath(target.c_str())) && SUCCEEDED(shortcut.As(file)) &&
           SUCCEEDED(file->Save(link.c_str(), TRUE));
}

class ShellServicesTest : public ShellTest::ShellFixture {};

} // namespace

// Only a shortcut to a folder yields a path, compared by location rather than text; a shortcut to
// a file, a plain file and a missing .lnk all give an empty string.
TEST_F(ShellServicesTest, ShortcutFolderOnlyForShortcutsToFolders) {
    std::wstring folder = temp_.MakeFolder(L"target folder");
    std::wstring file = temp_.MakeFile(L"document.txt");
    ASSERT_TRUE(MakeShortcut(temp_.PathOf(L"to folder.lnk"), folder));
    ASSERT_TRUE(MakeShortcut(temp_.PathOf(L"to file.lnk"), file));
    EXPECT_TRUE(Zembra::Explorer::SameLocation(ShortcutFolder(temp_.PathOf(L"to folder.lnk")), folder));
    EXPECT_EQ(ShortcutFolder(temp_.PathOf(L"to file.lnk")), L"");
    EXPECT_EQ(ShortcutFolder(file), L"");
    EXPECT_EQ(ShortcutFolder(temp_.PathOf(L"missing.lnk")), L"");
}

TEST_F(ShellServicesTest, KnownFolderPathOfAnExistingFolder) {
    std::wstring windows = KnownFolderPath(FOLDERID_Windows);
    EXPECT_FALSE(windows.empty());
    EXPECT_TRUE(ShellTest::Exists(windows));
}

// A path that does not exist and an empty list both return 0 and start no drag.
TEST_F(ShellServicesTest, DragOfAnUnparseablePathNeverStarts) {
    EXPECT_EQ(StartDrag(Owner(), {temp_.PathOf(L"missing.txt")}), 0u);
    EXPECT_EQ(StartDrag(Owner(), {}), 0u);
}

TEST(ProgramCopy, TheTestVariablesStayBehind) {
    // Names are matched whole and without regard to case: lower-case zembra_explorer_test goes,
    // ZEMBRA_EXPLORER_SCRIPTS stays because only the exact name is removed, and the drive entry
    // =C: is kept.
    const wchar_t block[] = L"A=1\0ZEMBRA_EXPLORER_SCRIPT=key=del\0=C:=C:\\work\0zembra_explorer_test=\0"
                            L"ZEMBRA_EXPLORER_SCRIPTS=kept\0B=2\0";
    const std::vector<wchar_t> kept = EnvironmentWithoutTestVariables(block);
    const wchar_t expected[] = L"A=1\0=C:=C:\\work\0ZEMBRA_EXPLORER_SCRIPTS=kept\0B=2\0";
    EXPECT_EQ(std::wstring(kept.begin(), kept.end()), std::wstring(expected, std::size(expected)));
    // With every variable removed, the block is still closed by two nulls.
    const std::vector<wchar_t> empty = EnvironmentWithoutTestVariables(L"ZEMBRA_EXPLORER_TEST=1\0");
    EXPECT_EQ(empty, (std::vector<wchar_t>{0, 0}));

    // A real child: its whole environment, as it sees it, written to a file.
    TestSupport::TempDir dir;
    const std::wstring out = dir.PathOf(L"environment.txt");
    // Set in this process just long enough for the child to inherit them, and cleared before any
    // assertion can end the test.
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", L"key=del"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZV_CHILD_PROBE", L"passed on"));
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    HANDLE child = nullptr;
    const bool started =
        StartProgramCopy(std::wstring(system) + L"\\cmd.exe", L"/c set > \"" + out + L"\"", &child);
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_SCRIPT", nullptr);
    SetEnvironmentVariableW(L"ZV_CHILD_PROBE", nullptr);
    ASSERT_TRUE(started);
    ASSERT_EQ(WaitForSingleObject(child, 60000), WAIT_OBJECT_0);
    CloseHandle(child);
    std::ifstream in(out.c_str());
    const std::string seen{std::istreambuf_iterator<char>(in), {}};
    // The probe shows that the environment came through; the test variables must not.
    EXPECT_NE(seen.find("ZV_CHILD_PROBE=passed on"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("ZEMBRA_EXPLORER_SCRIPT"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("ZEMBRA_EXPLORER_TEST"), std::string::npos) << seen;
}
