/*
 * Tests how the context menu is built from the shell's part and the program's own items, and how a
 * chosen command is resolved. Each test fills the fixture's popup with BuildShellMenu, reads it
 * back position by position through Entries, and checks the program's items with ExpectAppItems.
 * ResolveShellMenuCommand then runs against a fake shell whose calls the tests read back from
 * shell_.calls. One test subclasses the owner window so that keys reach a menu while it is shown.
 */
#include "app/shell/shell_context_menu.h"

#include "app/shell/fake_shell_actions.h"
#include "shell_test_support.h"
#include "strings/app_strings.h"

#include <algorithm>
#include <set>

using namespace App::Shell;

namespace {

// One entry as read back by position: its command id, its type flags (separator, radio check), its
// state flags (checked, disabled) and its submenu handle, which is null when it has none.
struct MenuEntry {
    UINT id = 0;
    UINT type = 0;
    UINT state = 0;
    HMENU sub = nullptr;
};

// Asks each position only for id, type, state and submenu, so no text is fetched; entries come out
// in menu order.
std::vector<MenuEntry> Entries(HMENU menu) {
    std::vector<MenuEntry> entries;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        entries.push_back({info.wID, info.fType, info.fState, info.hSubMenu});
    }
    return entries;
}

// As ExpectAppItems checks, the fifth field ticks an item with a radio check, a false third field
// disables it, a true fourth field sends it to the end, an empty item becomes a separator and
// children make a submenu. atEnd is given second but must come out last, so the six come out as 1,
// 2, 3, separator, Sub, 9.
std::vector<ShellMenuItem> AppItems() {
    ShellMenuItem ticked{2, L"Ticked", true, false, true, {}};
    ShellMenuItem disabled{3, L"Disabled", false, false, false, {}};
    ShellMenuItem sub{0, L"Sub", true, false, false, {ShellMenuItem{4, L"Child", true, false, false, {}}}};
    ShellMenuItem atEnd{9, L"At end", true, true, false, {}};
    return {ShellMenuItem{1, L"First", true, false, false, {}}, atEnd, ticked, disabled, ShellMenuItem{}, sub};
}

// The program's items, in the order they must stand, from a position on.
void ExpectAppItems(const std::vector<MenuEntry>& entries, size_t from, const ShellMenuState& state) {
    // Five positions from `from` on are read directly, and id 9 is looked for only at the very
    // end, so other entries may stand between Sub and it.
    ASSERT_GE(entries.size(), from + 5);
    EXPECT_EQ(entries[from].id, 1u);
    EXPECT_EQ(entries[from + 1].id, 2u);
    EXPECT_TRUE(entries[from + 1].type & MFT_RADIOCHECK);
    EXPECT_TRUE(entries[from + 1].state & MFS_CHECKED);
    EXPECT_EQ(entries[from + 2].id, 3u);
    EXPECT_TRUE(entries[from + 2].state & MFS_DISABLED);
    EXPECT_TRUE(entries[from + 3].type & MFT_SEPARATOR);
    ASSERT_NE(entries[from + 4].sub, nullptr);
    EXPECT_EQ(GetMenuItemID(entries[from + 4].sub, 0), 4u);
    // appSubmenus must list Sub's popup and nothing else.
    EXPECT_EQ(state.appSubmenus, std::vector<HMENU>{entries[from + 4].sub});
    EXPECT_EQ(entries.back().id, 9u);
}

// TearDown releases the menu state before destroying the popup it was built into, then hands over
// to the base fixture.
class ShellMenuTest : public ShellTest::ShellFixture {
protected:
    void TearDown() override {
        ReleaseShellMenu(state_);
        if (menu_) DestroyMenu(menu_);
        ShellTest::ShellFixture::TearDown();
    }
    ShellMenuState state_;
    // Made with the fixture; a test that builds a second menu releases the state first and only
    // then destroys and recreates this popup.
    HMENU menu_ = CreatePopupMenu();
    ShellTest::FakeShellActions shell_;
};

} // namespace

// For one file the shell's default verb takes position 0 with an id from the shell's range, and
// the program's items follow from position 1. rootMenu stays null here, while it is the popup
// itself when only the program's items are shown.
TEST_F(ShellMenuTest, ItemMenuKeepsTheShellsDefaultFirstThenTheProgramsItems) {
    std::wstring file = temp_.MakeFile(L"a.txt");
    BuildShellMenu(state_, menu_, Owner(), temp_.Path(), {file}, AppItems(), false);
    ASSERT_TRUE(state_.menu);
    std::vector<MenuEntry> entries = Entries(menu_);
    ASSERT_GT(entries.size(), 7u);
    EXPECT_GE(entries[0].id, FirstShellCommandId);
    ExpectAppItems(entries, 1, state_);
    EXPECT_EQ(state_.rootMenu, nullptr);
}

TEST_F(ShellMenuTest, ShellVerbsTheProgramPerformsComeBackAsVerbsAndTheShellCarriesOutTheRest) {
    using Kind = ShellTest::FakeShellActions::Kind;
    std::wstring file = temp_.MakeFile(L"a.txt");
    // Opened without Shift; Ctrl is held as each command is chosen.
    BuildShellMenu(state_, menu_, Owner(), temp_.Path(), {file}, AppItems(), false);
    // heldKeys is the keyboard as the fake shell sees it; with Ctrl in it, every call the shell
    // carries out must record controlHeld.
    shell_.heldKeys = {VK_CONTROL};
    std::set<std::wstring> verbs;
    size_t carriedOut = 0;
    for (const MenuEntry& entry : Entries(menu_)) {
        // Only ids in the shell's range are resolved; the program's items and separators are
        // skipped.
        if (entry.id < FirstShellCommandId || entry.id > LastShellCommandId) continue;
        SCOPED_TRACE(testing::Message() << "shell command " << entry.id);
        const size_t before = shell_.calls.size();
        ShellMenuResult result =
            ResolveShellMenuCommand(state_, shell_, Owner(), entry.id, Zembra::Widget::Point{}, temp_.Path());
        // A shell command never comes back as a program command: command stays 0 whichever way it
        // is handled.
        EXPECT_EQ(result.command, 0);
        // A verb in the result means the program performs that command itself, so the shell must
        // not have been called for it.
        if (!result.verb.empty()) {
            verbs.insert(result.verb);
            EXPECT_FALSE(result.shellRan);
            EXPECT_EQ(shell_.calls.size(), before) << "the program performs " << result.verb << " itself";
            continue;
        }
        // Every other command goes to the shell, once, from the owner, in the menu's folder.
        EXPECT_TRUE(result.shellRan);
        ASSERT_EQ(shell_.calls.size(), before + 1);
        const auto& call = shell_.calls.back();
        EXPECT_EQ(call.kind, Kind::Verb);
        EXPECT_EQ(call.owner, Owner());
        EXPECT_EQ(call.folder, temp_.Path());
        EXPECT_TRUE(call.controlHeld);
        EXPECT_FALSE(call.shiftAtOpening);
        // A verb the program took over must never also reach the shell.
        EXPECT_EQ(verbs.count(call.verb), 0u);
        ++carriedOut;
    }
    EXPECT_TRUE(verbs.count(L"rename"));
    EXPECT_TRUE(verbs.count(L"delete"));
    EXPECT_TRUE(std::all_of(verbs.begin(), verbs.end(), [](const std::wstring& verb) {
        return verb == L"open" || verb == L"rename" || verb == L"delete" || verb == L"cut" || verb == L"copy" ||
               verb == L"paste";
    }));
    EXPECT_GT(carriedOut, 0u) << "the menu offers commands of the shell's own, such as properties";
    // Delete came back as a verb and was not carried out, so the file is still there.
    EXPECT_TRUE(ShellTest::Exists(file));

    // Opened with Shift held, and Ctrl up as the command is chosen: the call says so.
    shell_.heldKeys.clear();
    // Released before the popup is destroyed and rebuilt, in the same order TearDown keeps.
    ReleaseShellMenu(state_);
    DestroyMenu(menu_);
    menu_ = CreatePopupMenu();
    // The last argument now says Shift was held as the menu opened.
    BuildShellMenu(state_, menu_, Owner(), temp_.Path(), {file}, AppItems(), true);
    shell_.calls.clear();
    // Stops at the first command the shell carries out, so exactly one call is recorded.
    for (const MenuEntry& entry : Entries(menu_))
        if (entry.id >= FirstShellCommandId && entry.id <= LastShellCommandId &&
            ResolveShellMenuCommand(state_, shell_, Owner(), entry.id, Zembra::Widget::Point{}, temp_.Path())
                .shellRan)
            break;
    ASSERT_EQ(shell_.calls.size(), 1u);
    EXPECT_FALSE(shell_.calls.back().controlHeld);
    EXPECT_TRUE(shell_.calls.back().shiftAtOpening);

    // Id 3 is one of the program's items: resolving it returns that id and no verb, and id 0 means
    // nothing was chosen.
    ShellMenuResult own =
        ResolveShellMenuCommand(state_, shell_, Owner(), 3, Zembra::Widget::Point{}, temp_.Path());
    EXPECT_EQ(own.command, 3);
    EXPECT_EQ(own.verb, L"");
    EXPECT_EQ(ResolveShellMenuCommand(state_, shell_, Owner(), 0, Zembra::Widget::Point{}, temp_.Path()).command,
              0);
    EXPECT_EQ(shell_.calls.size(), 1u) << "the program's own commands never reach the shell";
}

// The ::pc location gets no shell part: state_.menu stays empty, the six program items fill the
// popup from position 0, rootMenu is the popup itself, and no message is forwarded.
TEST_F(ShellMenuTest, BackgroundOfThisPcHasOnlyTheProgramsItems) {
    BuildShellMenu(state_, menu_, Owner(), L"::pc", {}, AppItems(), false);
    EXPECT_FALSE(state_.menu);
    std::vector<MenuEntry> entries = Entries(menu_);
    EXPECT_EQ(entries.size(), 6u);
    ExpectAppItems(entries, 0, state_);
    EXPECT_EQ(state_.rootMenu, menu_);
    LRESULT result = 0;
    EXPECT_FALSE(HandleShellMenuMessage(state_, WM_INITMENUPOPUP, WPARAM(menu_), 0, result));
}

// Two items whose folders differ get no shell part, and the program's items start at position 0.
TEST_F(ShellMenuTest, ItemsFromDifferentFoldersGetNoShellPart) {
    std::wstring a = temp_.MakeFile(L"one\\a.txt");
    std::wstring b = temp_.MakeFile(L"two\\b.txt");
    BuildShellMenu(state_, menu_, Owner(), temp_.Path(), {a, b}, AppItems(), false);
    EXPECT_FALSE(state_.menu);
    ExpectAppItems(Entries(menu_), 0, state_);
}

TEST_F(ShellMenuTest, AnItemTheShellCannotFindLeavesOnlyTheProgramsItemsAndSaysSo) {
    const std::wstring found = temp_.MakeFile(L"a.txt");
    const std::wstring gone = temp_.PathOf(L"gone.txt");
    // One path exists and one does not: the shell's part is dropped as a whole and incomplete is
    // set, so the menu holds a disabled notice, a separator and the six program items, eight
    // entries in all.
    BuildShellMenu(state_, menu_, Owner(), temp_.Path(), {found, gone}, AppItems(), false);
    EXPECT_FALSE(state_.menu) << "the shell's verbs would act on the found item alone";
    EXPECT_TRUE(state_.incomplete);
    const std::vector<MenuEntry> entries = Entries(menu_);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_TRUE(entries[0].state & MFS_DISABLED);
    wchar_t text[200] = {};
    GetMenuStringW(menu_, 0, text, 200, MF_BYPOSITION);
    EXPECT_STREQ(text, App::Text(App::Str::ShellMenuIncomplete));
    EXPECT_TRUE(entries[1].type & MFT_SEPARATOR);
    ExpectAppItems(entries, 2, state_);

    // Every item found: the shell's part is there and nothing is said.
    ReleaseShellMenu(state_);
    DestroyMenu(menu_);
    menu_ = CreatePopupMenu();
    BuildShellMenu(state_, menu_, Owner(), temp_.Path(), {found}, AppItems(), false);
    EXPECT_TRUE(state_.menu);
    EXPECT_FALSE(state_.incomplete);
}

namespace {

// Plays the user while a menu of the test window is open: once the menu waits for input, the keys
// are posted to it.
std::vector<UINT> menuKeys;
// The owner's window procedure from before the subclassing; every message is passed on to it.
WNDPROC staticProc = nullptr;

// On WM_ENTERIDLE from a menu, lParam is the window that shows the menu. The queued keys are
// posted to it once and then cleared, so later idle messages post nothing. The key-up lParam sets
// the previous-state and transition bits that a key release carries.
LRESULT CALLBACK MenuUserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU && !menuKeys.empty()) {
        for (UINT key : menuKeys) {
            PostMessageW(HWND(lParam), WM_KEYDOWN, key, 0);
            PostMessageW(HWND(lParam), WM_KEYUP, key, 0xC0000000);
        }
        menuKeys.clear();
    }
    return CallWindowProcW(staticProc, window, message, wParam, lParam);
}

} // namespace

TEST_F(ShellMenuTest, ShownMenuReturnsTheChosenCommandOrNothing) {
    // The owner is subclassed and shown without taking activation, and its old procedure is put
    // back at the end.
    staticProc = WNDPROC(SetWindowLongPtrW(Owner(), GWLP_WNDPROC, LONG_PTR(MenuUserProc)));
    ShowWindow(Owner(), SW_SHOWNOACTIVATE);
    std::vector<ShellMenuItem> items = {ShellMenuItem{7, L"Seven", true, false, false, {}},
                                        ShellMenuItem{8, L"Eight", true, false, false, {}}};
    struct Case {
        std::vector<UINT> keys;
        int32_t command;
        bool shiftHeld; // as the menu opens: its extended verbs are asked for
    };
    // Two downs from no selection land on Eight and Return chooses it, giving 8; Escape closes the
    // menu with 0. The second case also holds Shift, which must set extended.
    for (const Case& c : {Case{{VK_DOWN, VK_DOWN, VK_RETURN}, 8, false}, Case{{VK_ESCAPE}, 0, true}}) {
        menuKeys = c.keys;
        shell_.heldKeys.clear();
        if (c.shiftHeld) shell_.heldKeys.insert(VK_SHIFT);
        // ::pc keeps the shell out, so no shell call is expected, and once the call returns the
        // menu state must already be released.
        ShellMenuResult result =
            ShowShellContextMenu(state_, shell_, Owner(), Zembra::Widget::Point{20, 20}, L"::pc", {}, items);
        EXPECT_EQ(result.command, c.command);
        EXPECT_EQ(state_.extended, c.shiftHeld);
        EXPECT_TRUE(shell_.calls.empty());
        EXPECT_EQ(result.verb, L"");
        EXPECT_FALSE(state_.menu);
        EXPECT_TRUE(state_.appSubmenus.empty());
    }
    SetWindowLongPtrW(Owner(), GWLP_WNDPROC, LONG_PTR(staticProc));
}

// Only the shell's menu interfaces get messages: a popup of the program's own, a WM_COMMAND, and
// anything after ReleaseShellMenu are all refused.
TEST_F(ShellMenuTest, OnlyTheShellsOwnMenuMessagesAreForwarded) {
    std::wstring file = temp_.MakeFile(L"a.txt");
    BuildShellMenu(state_, menu_, Owner(), temp_.Path(), {file}, AppItems(), false);
    ASSERT_TRUE(state_.menu2 || state_.menu3);
    ASSERT_EQ(state_.appSubmenus.size(), 1u);
    LRESULT result = 0;
    EXPECT_FALSE(HandleShellMenuMessage(state_, WM_INITMENUPOPUP, WPARAM(state_.appSubmenus[0]), 0, result));
    EXPECT_FALSE(HandleShellMenuMessage(state_, WM_COMMAND, 1, 0, result));
    ReleaseShellMenu(state_);
    EXPECT_FALSE(HandleShellMenuMessage(state_, WM_INITMENUPOPUP, WPARAM(menu_), 0, result));
}
