// The main window's shortcut table, row by row, with the combinations it leaves alone.
#include "app/commands/command_ids.h"
#include "app/commands/shortcuts.h"
#include "widget/core/events.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace App;
namespace Mod = Zembra::Widget::Modifiers;

namespace {

// Modifier bit masks from the widget events; the combined values are ORs of single bits.
constexpr uint8_t None = 0;
constexpr uint8_t Shift = Mod::Shift;
constexpr uint8_t Ctrl = Mod::Ctrl;
constexpr uint8_t Alt = Mod::Alt;
constexpr uint8_t CtrlShift = Mod::Ctrl | Mod::Shift;
constexpr uint8_t AltShift = Mod::Alt | Mod::Shift;

// Short names keep each table row on one line.
constexpr ShortcutKind Runs = ShortcutKind::Command;
constexpr ShortcutKind No = ShortcutKind::NotHandled;
constexpr ShortcutKind Kept = ShortcutKind::Consumed;

// One expected result; command is compared only when kind is Runs.
struct Row {
    uint8_t modifiers;
    uint32_t key;
    ShortcutKind kind;
    int32_t command;
};

// Maps an exact mask to a label for failure messages; Ctrl together with Alt, among others, prints
// as "other".
const char* Name(uint8_t m) {
    switch (m) {
    case None:
        return "none";
    case Shift:
        return "Shift";
    case Ctrl:
        return "Ctrl";
    case Alt:
        return "Alt";
    case CtrlShift:
        return "Ctrl+Shift";
    case AltShift:
        return "Alt+Shift";
    default:
        return "other";
    }
}

// favoriteCount is passed on because whether Alt+digit is handled depends on how many favorites
// exist.
void ExpectRows(const std::vector<Row>& rows, int favoriteCount) {
    for (const Row& row : rows) {
        const Shortcut got = CommandForKey(row.key, row.modifiers, favoriteCount);
        // Kinds are cast to int so gtest can print them when they differ.
        EXPECT_EQ(int(got.kind), int(row.kind)) << Name(row.modifiers) << " + key 0x" << std::hex << row.key;
        // Non-Runs rows carry 0, so their command is not compared.
        if (row.kind == Runs) {
            EXPECT_EQ(got.command, row.command) << Name(row.modifiers) << " + key 0x" << std::hex << row.key;
        }
    }
}

TEST(Shortcuts, EveryRowOfTheTable) {
    // Many rows accept Shift as well with the same meaning; for Tab, A, C, N, T and Z, Ctrl+Shift
    // picks a different command from Ctrl alone.
    std::vector<Row> rows = {
        {None, VK_BACK, Runs, Cmd::Back},
        {Shift, VK_BACK, Runs, Cmd::Back},
        {None, VK_ESCAPE, ShortcutKind::CloseFilter, 0},
        {Shift, VK_ESCAPE, ShortcutKind::CloseFilter, 0},
        {None, VK_DELETE, Runs, Cmd::Delete},
        {Shift, VK_DELETE, Runs, Cmd::DeletePermanently},
        {Alt, VK_RETURN, Runs, Cmd::Properties},
        {AltShift, VK_RETURN, Runs, Cmd::Properties},
        {Alt, VK_LEFT, Runs, Cmd::Back},
        {AltShift, VK_LEFT, Runs, Cmd::Back},
        {Alt, VK_RIGHT, Runs, Cmd::Forward},
        {AltShift, VK_RIGHT, Runs, Cmd::Forward},
        {Alt, VK_UP, Runs, Cmd::Up},
        {AltShift, VK_UP, Runs, Cmd::Up},
        {Alt, 'D', Runs, Cmd::TypeAddress},
        {AltShift, 'D', Runs, Cmd::TypeAddress},
        {Ctrl, VK_TAB, Runs, Cmd::NextTab},
        {CtrlShift, VK_TAB, Runs, Cmd::PreviousTab},
        {Ctrl, VK_PRIOR, Runs, Cmd::PreviousTab},
        {CtrlShift, VK_PRIOR, Runs, Cmd::PreviousTab},
        {Ctrl, VK_NEXT, Runs, Cmd::NextTab},
        {CtrlShift, VK_NEXT, Runs, Cmd::NextTab},
        {Ctrl, '0', Runs, Cmd::GoToFolderTree},
        {CtrlShift, '0', Runs, Cmd::GoToFolderTree},
        {CtrlShift, '1', Runs, Cmd::ViewMode(0)},
        {CtrlShift, '2', Runs, Cmd::ViewMode(1)},
        {CtrlShift, '3', Runs, Cmd::ViewMode(2)},
        {CtrlShift, '4', Runs, Cmd::ViewMode(3)},
        {CtrlShift, '6', Runs, Cmd::ViewMode(4)},
        {Ctrl, 'A', Runs, Cmd::SelectAll},
        {CtrlShift, 'A', Runs, Cmd::InvertSelection},
        {CtrlShift, 'B', Runs, Cmd::FavoritesBar},
        {Ctrl, 'C', Runs, Cmd::Copy},
        {CtrlShift, 'C', Runs, Cmd::CopyPath},
        {Ctrl, 'D', Runs, Cmd::AddFavorite},
        {Ctrl, 'F', Runs, Cmd::Filter},
        {CtrlShift, 'F', Runs, Cmd::Filter},
        {Ctrl, 'H', Runs, Cmd::ShowHidden},
        {CtrlShift, 'H', Runs, Cmd::ShowHidden},
        {Ctrl, 'L', Runs, Cmd::TypeAddress},
        {CtrlShift, 'L', Runs, Cmd::TypeAddress},
        {Ctrl, 'N', Runs, Cmd::NewWindow},
        {CtrlShift, 'N', Runs, Cmd::NewFolder},
        {Ctrl, 'R', Runs, Cmd::Refresh},
        {CtrlShift, 'R', Runs, Cmd::Refresh},
        {Ctrl, 'T', Runs, Cmd::NewTab},
        {CtrlShift, 'T', Runs, Cmd::ReopenClosedTab},
        {Ctrl, 'V', Runs, Cmd::Paste},
        {CtrlShift, 'V', Runs, Cmd::Paste},
        {Ctrl, 'W', Runs, Cmd::CloseTab},
        {CtrlShift, 'W', Runs, Cmd::CloseTab},
        {Ctrl, VK_F4, Runs, Cmd::CloseTab},
        {CtrlShift, VK_F4, Runs, Cmd::CloseTab},
        {Ctrl, 'X', Runs, Cmd::Cut},
        {CtrlShift, 'X', Runs, Cmd::Cut},
        {Ctrl, 'Z', Runs, Cmd::Undo},
        {CtrlShift, 'Z', Runs, Cmd::Redo},
        {Ctrl, 'Y', Runs, Cmd::Redo},
        {CtrlShift, 'Y', Runs, Cmd::Redo},
    };
    // The function keys without Ctrl or Alt, with and without Shift.
    const std::pair<uint32_t, int32_t> fKeys[] = {
        {VK_F1, Cmd::KeyboardShortcuts}, {VK_F2, Cmd::Rename},  {VK_F3, Cmd::Filter},
        {VK_F4, Cmd::TypeAddress},       {VK_F5, Cmd::Refresh}, {VK_F8, Cmd::FolderTree}};
    // Each key in the table is checked with and without Shift, giving two rows per key.
    for (const auto& [key, command] : fKeys) {
        rows.push_back({None, key, Runs, command});
        rows.push_back({Shift, key, Runs, command});
    }
    // On F6 and F7, Shift changes the command, so those keys are listed one by one.
    rows.push_back({None, VK_F6, Runs, Cmd::NextPane});
    rows.push_back({Shift, VK_F6, Runs, Cmd::PreviousPane});
    rows.push_back({None, VK_F7, Runs, Cmd::CopyToNextPane});
    rows.push_back({Shift, VK_F7, Runs, Cmd::MoveToNextPane});
    // Ctrl+1 to Ctrl+9 activate panes 0 to 8: digit minus '1' gives the index, so '3' is
    // ActivatePane(2).
    for (uint32_t digit = '1'; digit <= '9'; ++digit)
        rows.push_back({Ctrl, digit, Runs, Cmd::ActivatePane(int32_t(digit - '1'))});
    // With no favorites, no Alt+digit row could run anyway, and none is listed.
    ExpectRows(rows, 0);
}

TEST(Shortcuts, CombinationsLeftAloneOrKeptForNothing) {
    // Kept means the key is taken without running any command; No means it is passed on. Nine
    // favorites mean any Alt+digit favorite would exist, so Ctrl+Alt+1 being unhandled comes from
    // the Ctrl+Alt rule, not a missing favorite.
    ExpectRows(
        {
            // Ctrl+Shift+5, 7, 8 and 9 are no view mode; Ctrl+B and Ctrl+Shift+D are taken by nothing.
            {CtrlShift, '5', Kept, 0},
            {CtrlShift, '7', Kept, 0},
            {CtrlShift, '8', Kept, 0},
            {CtrlShift, '9', Kept, 0},
            {Ctrl, 'B', Kept, 0},
            {CtrlShift, 'D', Kept, 0},
            // Ctrl together with Alt is never a shortcut here (AltGr types characters with it).
            {Ctrl | Alt, 'C', No, 0},
            {Ctrl | Alt, 'T', No, 0},
            {Ctrl | Alt, '1', No, 0},
            {Ctrl | Alt, VK_DELETE, No, 0},
            {Ctrl | Alt | Shift, 'N', No, 0},
            // Modifiers the rows do not allow.
            {Ctrl, VK_BACK, No, 0},
            {Alt, VK_BACK, No, 0},
            {Ctrl, VK_ESCAPE, No, 0},
            {Ctrl, VK_DELETE, No, 0},
            {Alt, VK_DELETE, No, 0},
            {Ctrl, VK_F5, No, 0},
            {Alt, VK_F4, No, 0}, // the system closes the window
            {Alt, VK_F1, No, 0},
            {None, VK_RETURN, No, 0},
            {Shift, VK_RETURN, No, 0},
            {None, VK_LEFT, No, 0},
            {None, 'D', No, 0},
            {None, 'T', No, 0},
            {Shift, 'A', No, 0},
            {None, VK_TAB, No, 0},
            {Shift, VK_TAB, No, 0},
            {Ctrl, 'E', No, 0},
            {Alt, 'Z', No, 0},
            {None, 'Z', No, 0},
            {Ctrl | Alt, 'Z', No, 0},
            {None, VK_F9, No, 0},
            {None, '1', No, 0},
        },
        9);
}

TEST(Shortcuts, AltDigitOpensOnlyAFavoriteThatExists) {
    // Counts cover none, one, a few, exactly nine, and more than the nine digits can reach.
    for (int count : {0, 1, 3, 9, 20}) {
        for (uint32_t digit = '1'; digit <= '9'; ++digit) {
            // A zero-based favorite index: '1' is favorite 0.
            const int index = int(digit - '1');
            const Shortcut got = CommandForKey(digit, Alt, count);
            // With three favorites, Alt+1 to Alt+3 run OpenFavorite(0) to (2), and Alt+4 to Alt+9
            // are not handled.
            if (index < count) {
                EXPECT_EQ(int(got.kind), int(Runs)) << count << " favorites, Alt+" << char(digit);
                EXPECT_EQ(got.command, Cmd::OpenFavorite(index));
            } else {
                EXPECT_EQ(int(got.kind), int(No)) << count << " favorites, Alt+" << char(digit);
            }
        }
        // Alt+0 and Alt+Shift+digit are no favorite keys.
        EXPECT_EQ(int(CommandForKey('0', Alt, count).kind), int(No));
        // Adding Shift turns Alt+1 from a favorite key into an unhandled key, whatever the count.
        EXPECT_EQ(int(CommandForKey('1', AltShift, count).kind), int(No));
    }
}

} // namespace
