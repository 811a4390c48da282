// Script text: steps, commands, numbers, keys with modifiers and the reports' lines.
#include "automation/script_text.h"

#include <gtest/gtest.h>

using namespace App;
using Zembra::Widget::Input::MenuItem;

// Empty pieces from leading, doubled or trailing ';' are dropped, and empty text gives no steps at
// all.
TEST(ScriptText, StepsCommandsAndArguments) {
    EXPECT_EQ(SplitScriptSteps(L";;nav=C:\\a;;wait;"), (std::vector<std::wstring>{L"nav=C:\\a", L"wait"}));
    EXPECT_TRUE(SplitScriptSteps(L"").empty());
    // Commands within a step split on '&', with empty pieces dropped the same way.
    EXPECT_EQ(SplitStepCommands(L"&key=f5&&state=C:\\s.txt&"),
              (std::vector<std::wstring>{L"key=f5", L"state=C:\\s.txt"}));
    // ParseScriptCommand splits at the first '=' only: without one the whole text is the name and
    // the argument is empty, and a leading '=' leaves the name empty.
    struct Case {
        const wchar_t* command;
        const wchar_t* name;
        const wchar_t* argument;
    } cases[] = {
        {L"wait", L"wait", L""}, {L"nav=", L"nav", L""},   {L"nav=C:\\a=b", L"nav", L"C:\\a=b"},
        {L"=x", L"", L"x"},      {L"Nav=x", L"Nav", L"x"}, // names are compared as written
    };
    for (const Case& c : cases) {
        const ScriptCommand parsed = ParseScriptCommand(c.command);
        EXPECT_EQ(parsed.name, c.name) << c.command;
        EXPECT_EQ(parsed.argument, c.argument) << c.command;
    }
}

// ReadScriptNumbers reads at most four comma-separated numbers in order and stops at the first
// piece that is not a number, as in "-3.5,x" with count 1; a fifth number is ignored and slots not
// read stay 0.
TEST(ScriptText, NumbersSizesAndIntegers) {
    struct Case {
        const wchar_t* argument;
        int count; // below 1 counts as none
        float x, y, p, q;
    } cases[] = {
        {L"100,100,0.5", 3, 100, 100, 0.5f, 0},
        {L"1,2", 2, 1, 2, 0, 0},
        {L"1,2,3,4,5", 4, 1, 2, 3, 4},
        {L"7", 1, 7, 0, 0, 0},
        {L"-3.5,x", 1, -3.5f, 0, 0, 0},
        {L"", 0, 0, 0, 0, 0},
        {L"abc", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ScriptNumbers n = ReadScriptNumbers(c.argument);
        // Folding any count below 1 into 0 lets every "none" result match the table's 0.
        EXPECT_EQ(n.count >= 1 ? n.count : 0, c.count) << c.argument;
        EXPECT_EQ(n.x, c.x) << c.argument;
        EXPECT_EQ(n.y, c.y) << c.argument;
        EXPECT_EQ(n.p, c.p) << c.argument;
        EXPECT_EQ(n.q, c.q) << c.argument;
    }
    // ReadSizeArgument needs a width, an 'x' and a height; what w and h hold after a refusal is
    // not checked.
    int w = 0, h = 0;
    EXPECT_TRUE(ReadSizeArgument(L"800x600", w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_FALSE(ReadSizeArgument(L"800", w, h));
    EXPECT_FALSE(ReadSizeArgument(L"x600", w, h));
    // LeadingInteger reads digits up to the first non-digit; no digits, or a number past the int32
    // range such as 99999999999, gives 0.
    EXPECT_EQ(LeadingInteger(L"1043"), 1043);
    EXPECT_EQ(LeadingInteger(L"7 panes"), 7);
    EXPECT_EQ(LeadingInteger(L"abc"), 0);
    EXPECT_EQ(LeadingInteger(L""), 0);
    EXPECT_EQ(LeadingInteger(L"99999999999"), 0);
    // Only the exact names map: "dark" to 2, "light" to 1, anything else to 0.
    EXPECT_EQ(ScriptThemeChoice(L"dark"), 2);
    EXPECT_EQ(ScriptThemeChoice(L"light"), 1);
    EXPECT_EQ(ScriptThemeChoice(L"Dark"), 0) << "names are case-sensitive";
}

// ParseKeySpec takes the key first and then '+'-separated modifiers, matching names and modifiers
// in any case. A letter or digit becomes its upper-case character code ('f' gives 70, '7' gives
// 55); fN gives 111 + N for N from 1 to 24, so f5 is 116 while f0 and f25 give 0; "0x" with hex
// digits is taken up to 0xff; any key not recognised gives 0.
TEST(ScriptText, KeysAndModifiers) {
    struct Case {
        const wchar_t* keys;
        uint32_t key;
        bool ctrl, shift, alt;
    } cases[] = {
        {L"f+ctrl", 'F', true, false, false},
        {L"ctrl+f", 0, false, false, false}, // the key comes first: no key, and f is no modifier
        {L"f5", 116, false, false, false},
        {L"f1", 112, false, false, false},
        {L"F12", 123, false, false, false},
        {L"f24", 135, false, false, false},
        {L"f0", 0, false, false, false},
        {L"f25", 0, false, false, false},
        {L"f", 70, false, false, false},
        {L"a", 65, false, false, false},
        {L"7", 55, false, false, false},
        {L"0x2e", 46, false, false, false},
        {L"0X2E", 46, false, false, false},
        {L"0x", 0, false, false, false},
        {L"0x1ff", 0, false, false, false},
        {L"0xzz", 0, false, false, false},
        {L".", 0, false, false, false}, // would be VK_DELETE as its code
        {L"-", 0, false, false, false},
        {L"", 0, false, false, false},
        {L"enter", 13, false, false, false},
        {L"Esc+shift+alt", 27, false, true, true},
        {L"tab+SHIFT", 9, false, true, false},
        {L"back", 8, false, false, false},
        {L"del+shift", 46, false, true, false},
        {L"up", 38, false, false, false},
        {L"down", 40, false, false, false},
        {L"left+alt", 37, false, false, true},
        {L"right", 39, false, false, false},
        {L"home", 36, false, false, false},
        {L"end", 35, false, false, false},
        {L"space", 32, false, false, false},
        {L"pgup", 33, false, false, false},
        {L"pgdn+ctrl", 34, true, false, false},
        {L"apps", 93, false, false, false},
        {L"x+meta+ctrl", 'X', true, false, false}, // unknown modifiers are ignored
        {L"return", 0, false, false, false},
    };
    for (const Case& c : cases) {
        const KeySpec k = ParseKeySpec(c.keys);
        EXPECT_EQ(k.key, c.key) << c.keys;
        EXPECT_EQ(k.ctrl, c.ctrl) << c.keys;
        EXPECT_EQ(k.shift, c.shift) << c.keys;
        EXPECT_EQ(k.alt, c.alt) << c.keys;
    }
}

TEST(ScriptText, PointsForThePickerAndForMouseMessages) {
    const ScriptPoint seven = PickerCellCentre(7);
    EXPECT_EQ(seven.x, 198);
    EXPECT_EQ(seven.y, 98);
    EXPECT_EQ(PickerCellCentre(0).x, 46);
    EXPECT_EQ(PickerCellCentre(14).y, 158);
    // MouseMessagePosition scales by dpi / 96 and rounds halves away from zero: 0.5 gives 1, -2.5
    // gives -3, and 100.25 at 192 doubles to 200.5 and gives 201.
    struct Case {
        float x, y;
        uint32_t dpi;
        int16_t px, py;
    } cases[] = {
        {10, 20, 96, 10, 20},       {10, 20, 144, 15, 30},     {0.5f, 1.5f, 96, 1, 2},
        {-0.5f, -2.5f, 96, -1, -3}, {100.25f, 3, 192, 201, 6},
    };
    for (const Case& c : cases) {
        const uint32_t l = MouseMessagePosition(c.x, c.y, c.dpi);
        // x sits in the low 16 bits and y in the high 16; reading each back as int16_t keeps
        // negatives, so -1 and -3 survive.
        EXPECT_EQ(int16_t(l & 0xffff), c.px) << c.x << "," << c.y << " at " << c.dpi;
        EXPECT_EQ(int16_t(l >> 16), c.py) << c.x << "," << c.y << " at " << c.dpi;
    }
    // The "x,y WxH" form is the same one the state report's pickerAt and favBar lines show.
    EXPECT_EQ(RectangleForm(-3, 4, 100, 20), L"-3,4 100x20");
}

// AppendMenuLines writes label, "#id" and the shortcut in angle brackets, adding "(off)" for a
// disabled item; a separator is eight dashes, a submenu header shows #0, children are indented two
// spaces per depth, and no check marks are written.
TEST(ScriptText, MenuLines) {
    MenuItem off = MenuItem::Command(1017, L"&Paste", L"Ctrl+V");
    off.enabled = false;
    const std::vector<MenuItem> items = {
        MenuItem::Command(1015, L"Cu&t", L"Ctrl+X"),
        off,
        MenuItem::Separator(),
        MenuItem::Submenu(
            L"&Sort by", {MenuItem::Radio(2300, L"Name", true, 4), MenuItem::Radio(2301, L"Size", false, 4)}),
        MenuItem::Check(1047, L"Folder tree", true, L"F8"),
    };
    std::wstring menu;
    AppendMenuLines(items, 0, menu);
    EXPECT_EQ(menu, L"Cu&t  #1015  <Ctrl+X>\n"
                    L"&Paste  #1017  <Ctrl+V>  (off)\n"
                    L"--------\n"
                    L"&Sort by  #0\n"
                    L"  Name  #2300\n"
                    L"  Size  #2301\n"
                    L"Folder tree  #1047  <F8>\n");
    std::wstring bar;
    // The title comes first with the items one level beneath it and no ids; checked radio and
    // check items gain "[x]", unchecked ones nothing.
    AppendMenuBarLines(L"&Edit", items, bar);
    EXPECT_EQ(bar, L"&Edit\n"
                   L"  Cu&t  <Ctrl+X>\n"
                   L"  &Paste  <Ctrl+V>  (off)\n"
                   L"  --------\n"
                   L"  &Sort by\n"
                   L"    Name  [x]\n"
                   L"    Size\n"
                   L"  Folder tree  <F8>  [x]\n");
    // The folder menu: its folder, then only the top level, with ids and check marks, no shortcuts.
    std::wstring folder;
    AppendFolderMenuLines(L"C:\\work", items, folder);
    EXPECT_EQ(folder, L"[tree menu] C:\\work\n"
                      L"Cu&t  #1015\n"
                      L"&Paste  #1017  (off)\n"
                      L"--------\n"
                      L"&Sort by  #0\n"
                      L"Folder tree  #1047  [x]\n");
    // Only text and id are set; every flag keeps its default.
    auto native_item = [](std::wstring text, uint32_t id) {
        NativeMenuLine line;
        line.text = std::move(text);
        line.id = id;
        return line;
    };
    NativeMenuLine separator;
    separator.separator = true;
    NativeMenuLine open = native_item(L"&Open", 1);
    open.hot = true;
    NativeMenuLine owner = native_item(L"", 7);
    owner.checked = true;
    NativeMenuLine send = native_item(L"Send to", 2);
    send.disabled = true;
    send.submenu = true;
    send.children = {owner, separator};
    std::wstring native;
    // Native lines mark hot, disabled and checked items in brackets and a submenu with a trailing
    // '>'; children are indented four spaces, and an item with empty text is written as drawn by
    // its owner.
    AppendNativeMenuLines({open, separator, send}, 0, native);
    EXPECT_EQ(native, L"&Open  #1  [hot]\n"
                      L"--------\n"
                      L"Send to  #2  [disabled]  >\n"
                      L"    (drawn by its owner)  #7  [x]\n"
                      L"    --------\n");
}

// FormatStateReport writes key=value lines in a fixed order, booleans as 0 or 1 and the sort as
// its name and direction.
TEST(ScriptText, StateAndHitReports) {
    ScriptStateReport r;
    r.activePane = 1;
    r.visiblePanes = 2;
    r.location = L"C:\\data";
    r.tabs = 3;
    r.activeTab = 2;
    r.rows = 45;
    r.listHasFocus = true;
    r.focus = L"FileListView";
    r.title = L"data - ZuviroVodazezu";
    r.layout = L"2h";
    r.favorites = 1;
    r.favoritePaths = {L"C:\\fav"};
    r.view = L"details";
    r.sort = L"size";
    r.ascending = false;
    r.selected = {L"C:\\data\\a.txt"};
    // Forty-five rows are given but only the first 40 are written, so the cap is exercised.
    for (int i = 0; i < 45; ++i)
        r.rowPaths.push_back(L"C:\\data\\f" + std::to_wstring(i));
    r.treeWidth = 240;
    r.treeRows = {L"hidden while the tree is"};
    r.status = L"45 items";
    r.placeholder = L"This folder is empty.";
    const std::wstring text = FormatStateReport(r);
    std::wstring expectedRows;
    for (int i = 0; i < 40; ++i)
        expectedRows += L"row=C:\\data\\f" + std::to_wstring(i) + L"\n";
    EXPECT_EQ(text, L"activePane=1\nvisiblePanes=2\nlocation=C:\\data\ntabs=3\nactiveTab=2\nrows=45\n"
                    L"status=45 items\nplaceholder=This folder is empty.\nlistHasFocus=1\nfocus=FileListView\ntitle=data - ZuviroVodazezu\nshowsFound=0\n"
                    L"searching=0\nlayout=2h\npicker=0\npickerHot=-1\nfavorites=1\nfavoriteStar=0\n"
                    L"favorite=C:\\fav\nview=details\nsort=size,desc\nselected=C:\\data\\a.txt\n" +
                        expectedRows + L"favBar=0\ntree=0\ntreeFocus=0\ntreeWidth=240\ntreeSelected=\n");

    // The picker, the bar and the tree add their lines only while shown.
    r.rowPaths.clear();
    // Each fragment below must appear as one run, which pins the order of the added lines:
    // pickerAt in the rectangle form, favBarShown as shown/total and each favBarItem prefixed by
    // its index.
    r.picker = true;
    r.pickerHot = 7;
    r.pickerAt[0] = 10, r.pickerAt[1] = 40, r.pickerAt[2] = 400, r.pickerAt[3] = 200;
    r.favoritesBar = true;
    r.favoritesBarShown = 1;
    r.favoritesBarTotal = 2;
    r.favoritesBarCurrent = 0;
    r.favoritesBarItems = {{50, 60, 80, 24}};
    r.favoritesBarHasMore = true;
    r.favoritesBarMore = {130, 60, 30, 24};
    r.tree = true;
    const std::wstring shown = FormatStateReport(r);
    for (const wchar_t* line : {L"\npickerHot=7\npickerAt=10,40 400x200\nfavorites=",
                                L"\nfavBar=1\nfavBarShown=1/2\nfavBarCurrent=0\nfavBarItem=0:50,60 80x24\n"
                                L"favBarMore=130,60 30x24\ntree=1\n",
                                L"treeSelected=\ntreeRow=hidden while the tree is\n"})
        EXPECT_NE(shown.find(line), std::wstring::npos) << line;

    // Position, scale and size print with six decimals, while each widget in the chain gets its
    // rectangle cut toward zero: 6.9 gives 6, 30.99 gives 30 and -0.5 gives 0, unlike the rounding
    // of MouseMessagePosition.
    ScriptHitReport hit;
    hit.x = 12.5f;
    hit.y = 40;
    hit.scale = 1.5f;
    hit.width = 800;
    hit.height = 600;
    hit.tooltip = L"Back (Alt+Left)";
    hit.chain = {{L"Button", 6.9f, 38, 30, 30.99f}, {L"PaneView", -0.5f, 0, 400, 600}};
    EXPECT_EQ(FormatHitReport(hit), L"at 12.500000,40.000000 scale 1.500000 size 800.000000x600.000000\n"
                                    L"tooltip=Back (Alt+Left)\n"
                                    L"Button 6,38 30x30\n"
                                    L"PaneView 0,0 400x600\n");
}
