// The text side of scripts that drive the main window: splitting a script into steps and commands,
// reading their numbers and keys with their modifiers, and writing the reports a script asks for. Pure
// functions, so every rule can be checked without a window.
#pragma once

#include "widget/input/menu_item.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace App {

// Steps are separated by ';' and commands within a step by '&'; empty pieces are dropped. An
// argument therefore can hold neither character.
std::vector<std::wstring> SplitScriptSteps(std::wstring_view script);
std::vector<std::wstring> SplitStepCommands(std::wstring_view step);

// A command is split at its first '=': "nav=C:\a=b" is nav with the argument "C:\a=b".
struct ScriptCommand {
    std::wstring name;
    std::wstring argument;
};
ScriptCommand ParseScriptCommand(std::wstring_view command);

// Up to four numbers separated by commas, read from the start of the argument; count is how many
// were read (below 1 for an empty argument or one that starts with no number).
struct ScriptNumbers {
    float x = 0, y = 0, p = 0, q = 0;
    int count = 0;
};
ScriptNumbers ReadScriptNumbers(const std::wstring& argument);

// The decimal integer the text starts with, 0 when it starts with none.
int LeadingInteger(std::wstring_view text);

// "WxH", both integers; false when either is missing.
bool ReadSizeArgument(const std::wstring& argument, int& width, int& height);

// "dark" 2, "light" 1, anything else (case counts) 0: follow the system.
int ScriptThemeChoice(std::wstring_view argument);

// A key with modifiers: "f+ctrl" is Ctrl+F. The key comes first; later parts are modifiers ("ctrl",
// "shift", "alt"; others are ignored). A key is a letter or digit, "0x" and a hexadecimal code,
// f1 to f24, or a name ("enter", "esc", "tab", "back", "del", "up", "down", "left", "right",
// "home", "end", "space", "pgup", "pgdn", "apps"). Anything else is refused: key 0. A single
// character other than a letter or digit is refused rather than sent as the code it happens to
// have ('.' would be the Delete key).
struct KeySpec {
    uint32_t key = 0; // the virtual-key code; 0 when refused
    bool ctrl = false;
    bool shift = false;
    bool alt = false; // also marks the key event as a system key
};
KeySpec ParseKeySpec(std::wstring_view text);

// The centre of a cell of the layout picker, in the picker's DIPs: five cells a row.
struct ScriptPoint {
    float x = 0;
    float y = 0;
};
ScriptPoint PickerCellCentre(int index);

// A mouse message's lParam for a point in DIPs: pixels at the window's DPI, halves rounded away
// from zero, x in the low word and y in the high word.
uint32_t MouseMessagePosition(float x, float y, uint32_t dpi);

// "x,y wxh".
std::wstring RectangleForm(long long x, long long y, long long width, long long height);

// The toolkit's menu items, one line each with their ids: "text  #id  <shortcut>  (off)";
// submenus follow their item two spaces further in.
void AppendMenuLines(const std::vector<Zembra::Widget::Input::MenuItem>& items, int depth, std::wstring& out);
// The folder menu: "[tree menu] " and its folder, then its top-level items with ids and check marks:
// "text  #id  [x]  (off)".
void AppendFolderMenuLines(const std::wstring& folder, const std::vector<Zembra::Widget::Input::MenuItem>& items,
                           std::wstring& out);
// A menu bar's menu: its title as stored, then its items without ids, with check marks.
void AppendMenuBarLines(const std::wstring& title, const std::vector<Zembra::Widget::Input::MenuItem>& items,
                        std::wstring& out);

// An item of a system menu as the menu report writes it; children are a submenu's items.
struct NativeMenuLine {
    bool separator = false;
    std::wstring text; // empty: drawn by its owner
    uint32_t id = 0;
    bool disabled = false;
    bool checked = false;
    bool hot = false;
    bool submenu = false;
    std::vector<NativeMenuLine> children;
};
void AppendNativeMenuLines(const std::vector<NativeMenuLine>& items, int depth, std::wstring& out);

// What the state report says about the window, in the report's order.
struct ScriptStateReport {
    int activePane = 0;
    int visiblePanes = 0;
    std::wstring location;
    int tabs = 0;
    int activeTab = 0;
    long long rows = 0;
    std::wstring status;      // the left part of the pane's status line
    std::wstring placeholder; // what the pane's file view shows while it has no rows
    bool listHasFocus = false;
    std::wstring focus; // the focused widget's type name
    std::wstring title;
    bool showsFound = false;
    bool searching = false;
    std::wstring layout;
    bool picker = false;
    int pickerHot = -1;
    long long pickerAt[4] = {}; // only written while the picker is shown
    int favorites = 0;
    bool favoriteStar = false;
    std::vector<std::wstring> favoritePaths;
    std::wstring view;
    std::wstring sort; // "name", "modified", "type" or "size"
    bool ascending = true;
    std::vector<std::wstring> selected;
    std::vector<std::wstring> rowPaths; // the first 40 are written
    bool favoritesBar = false;
    // Only while the bar is shown.
    int favoritesBarShown = 0;
    int favoritesBarTotal = 0;
    int favoritesBarCurrent = -1;
    struct Box {
        long long x = 0, y = 0, width = 0, height = 0;
    };
    std::vector<Box> favoritesBarItems;
    bool favoritesBarHasMore = false;
    Box favoritesBarMore;
    bool tree = false;
    bool treeFocus = false;
    int treeWidth = 0;
    std::wstring treeSelected;
    std::vector<std::wstring> treeRows; // only while the tree is shown
};
std::wstring FormatStateReport(const ScriptStateReport& report);

// The widget under a point and its ancestors up to the root.
struct ScriptHitReport {
    float x = 0, y = 0, scale = 1, width = 0, height = 0;
    std::wstring tooltip;
    struct Line {
        std::wstring typeName;
        float x = 0, y = 0, width = 0, height = 0; // window DIPs
    };
    std::vector<Line> chain; // the hit widget first
};
std::wstring FormatHitReport(const ScriptHitReport& report);

} // namespace App
