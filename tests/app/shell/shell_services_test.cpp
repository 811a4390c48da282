#include "app/shell/shell_services.h"

#include "app/shell/start_drag.h"
#include "explorer/paths.h"
#include "shell_test_support.h"

#include <knownfolders.h>
#include <shlobj.h>

using namespace App::Shell;
using Zembra::ComPtr;

namespace {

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

TEST_F(ShellServicesTest, DragOfAnUnparseablePathNeverStarts) {
    EXPECT_EQ(StartDrag(Owner(), {temp_.PathOf(L"missing.txt")}), 0u);
    EXPECT_EQ(StartDrag(Owner(), {}), 0u);
}
