/*
 * Parses the text of automation scripts and formats the reports they request, all as string work
 * with no window involved. SplitDroppingEmpty cuts a script into steps and each step into
 * commands, and each command is split at its first '=' into a name and an argument. Arguments are
 * then read as numbers, sizes, themes or key specs. The report writers append newline-terminated
 * lines to a caller's buffer: menu listings recurse through submenus, and the state and hit
 * reports turn their structs into "key=value" lines.
 */
#include "automation/script_text.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace App {

using Zembra::Widget::Input::MenuItem;
using Zembra::Widget::Input::MenuItemKind;

namespace {

// Walking start up to and including text.size() keeps a final piece that has no separator after
// it. Empty pieces are skipped, so "a;;b;" gives "a" and "b", and empty text gives no pieces at
// all.
std::vector<std::wstring> SplitDroppingEmpty(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::wstring_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Only ASCII A to Z are folded; any other character is copied unchanged.
std::wstring Lower(std::wstring_view text) {
    std::wstring lower(text);
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return lower;
}

void AppendLine(std::wstring& out, const std::wstring& line) {
    out += line;
    out += L'\n';
}

const wchar_t* Flag(bool value) {
    return value ? L"1" : L"0";
}

} // namespace

std::vector<std::wstring> SplitScriptSteps(std::wstring_view script) {
    return SplitDroppingEmpty(script, L';');
}

std::vector<std::wstring> SplitStepCommands(std::wstring_view step) {
    return SplitDroppingEmpty(step, L'&');
}

ScriptCommand ParseScriptCommand(std::wstring_view command) {
    const size_t equals = command.find(L'=');
    // Without '=', the whole command is the name and the argument is empty.
    if (equals == std::wstring_view::npos) return {std::wstring(command), {}};
    return {std::wstring(command.substr(0, equals)), std::wstring(command.substr(equals + 1))};
}

ScriptNumbers ReadScriptNumbers(const std::wstring& argument) {
    ScriptNumbers n;
    // swscanf stops at the first field it cannot read, so "3,x" gives count 1 with y, p and q left
    // at 0. An empty argument gives EOF, which is negative.
    n.count = swscanf(argument.c_str(), L"%f,%f,%f,%f", &n.x, &n.y, &n.p, &n.q);
    return n;
}

// No whitespace is skipped, and a sign with no digits gives 0; "-12ab" gives -12.
int LeadingInteger(std::wstring_view text) {
    long long value = 0;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // The check runs on each digit, so the long long never overflows; it also turns
        // "-2147483648" into 0.
        if (value > 0x7fffffff) return 0; // no command or index is that large
    }
    return int(negative ? -value : value);
}

bool ReadSizeArgument(const std::wstring& argument, int& width, int& height) {
    // %d skips leading whitespace. "800x600" fills both; "800" stores the width but still returns
    // false.
    return swscanf(argument.c_str(), L"%dx%d", &width, &height) == 2;
}

int ScriptThemeChoice(std::wstring_view argument) {
    if (argument == L"dark") return 2;
    if (argument == L"light") return 1;
    return 0;
}

KeySpec ParseKeySpec(std::wstring_view text) {
    KeySpec result;
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (true) {
        const size_t plus = text.find(L'+', start);
        // Every '+' cuts, and each part is lowered, so "F+CTRL+Shift" gives the key "f" with Ctrl
        // and Shift. Empty text leaves one empty part, which no branch below accepts.
        parts.push_back(
            Lower(text.substr(start, plus == std::wstring_view::npos ? text.npos : plus - start)));
        if (plus == std::wstring_view::npos) break;
        start = plus + 1;
    }
    // Modifiers start at the second part, and repeating one changes nothing. A modifier written
    // first is taken as the key and refused.
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == L"ctrl") result.ctrl = true;
        if (parts[i] == L"shift") result.shift = true;
        if (parts[i] == L"alt") result.alt = true;
    }
    const std::wstring& key = parts[0];
    uint32_t code = 0;
    if (key.size() == 1) {
        const wchar_t c = key[0];
        // Letters send their uppercase character code, and digits send their own character code.
        if (c >= L'a' && c <= L'z') code = uint32_t(c - L'a' + L'A');
        if (c >= L'0' && c <= L'9') code = uint32_t(c);
    } else if (key.size() > 2 && key.compare(0, 2, L"0x") == 0) {
        // Virtual-key codes run from 1 to 254.
        uint32_t value = 0;
        // Only two hex digits fit this limit: "0x1b" gives 27, while "0x100" is refused. The range
        // check refuses 0x00 and 0xff.
        bool digits = key.size() <= 4;
        for (size_t i = 2; digits && i < key.size(); ++i) {
            const wchar_t c = key[i];
            const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
            if (digit < 0) digits = false;
            value = value * 16 + uint32_t(digit < 0 ? 0 : digit);
        }
        if (digits && value >= 1 && value <= 254) code = value;
    } else if ((key.size() == 2 || key.size() == 3) && key[0] == L'f' && std::iswdigit(key[1]) &&
               (key.size() == 2 || std::iswdigit(key[2]))) {
        // f1 maps to 112 and f24 to 135; f0 and f25 to f99 are refused.
        const int number = LeadingInteger(std::wstring_view(key).substr(1));
        if (number >= 1 && number <= 24) code = uint32_t(111 + number);
    } else {
        static const struct {
            const wchar_t* name;
            uint32_t code;
        } names[] = {{L"enter", 13}, {L"esc", 27},   {L"tab", 9},   {L"back", 8},   {L"del", 46},
                     {L"up", 38},    {L"down", 40},  {L"left", 37}, {L"right", 39}, {L"home", 36},
                     {L"end", 35},   {L"space", 32}, {L"pgup", 33}, {L"pgdn", 34},  {L"apps", 93}};
        // No two names match the same key, so the loop needs no break.
        for (const auto& n : names)
            if (key == n.name) code = n.code;
    }
    result.key = code;
    return result;
}

// Cells are 76 DIPs apart across and 60 down, starting at 46,38. Index 7 is column 2 of row 1,
// centred at 198,98.
ScriptPoint PickerCellCentre(int index) {
    return {46.0f + 76.0f * float(index % 5), 38.0f + 60.0f * float(index / 5)};
}

uint32_t MouseMessagePosition(float x, float y, uint32_t dpi) {
    // lround rounds halves away from zero; the words are the coordinates' low 16 bits, signed.
    const long px = std::lround(double(x) * dpi / 96.0);
    // At 144 DPI, an x of 10.5 becomes 15.75 and then 16.
    const long py = std::lround(double(y) * dpi / 96.0);
    // Casting through uint16_t keeps a negative coordinate as its low 16 bits, so -1 becomes
    // 0xFFFF in its word.
    return (uint32_t(uint16_t(py)) << 16) | uint32_t(uint16_t(px));
}

std::wstring RectangleForm(long long x, long long y, long long width, long long height) {
    return std::to_wstring(x) + L"," + std::to_wstring(y) + L" " + std::to_wstring(width) + L"x" +
           std::to_wstring(height);
}

namespace {

// The two forms of toolkit menu lines: a menu's own report names each item's id; the menu bar's
// shows check marks instead.
enum class MenuLineForm { Ids, Checks };

void AppendItemLines(const std::vector<MenuItem>& items, int depth, MenuLineForm form, std::wstring& out) {
    // Each depth level adds two spaces. Separators are indented like their siblings and written as
    // eight dashes.
    const std::wstring indent(size_t(2 * depth), L' ');
    for (const MenuItem& item : items) {
        if (item.kind == MenuItemKind::Separator) {
            AppendLine(out, indent + L"--------");
            continue;
        }
        std::wstring line = indent + item.text;
        if (form == MenuLineForm::Ids) line += L"  #" + std::to_wstring(item.id);
        if (!item.shortcut.empty()) line += L"  <" + item.shortcut + L">";
        if (form == MenuLineForm::Checks && item.checked) line += L"  [x]";
        if (!item.enabled) line += L"  (off)";
        AppendLine(out, line);
        // A submenu's children are written right after their item, one level deeper.
        if (item.kind == MenuItemKind::Submenu) AppendItemLines(item.children, depth + 1, form, out);
    }
}

} // namespace

void AppendMenuLines(const std::vector<MenuItem>& items, int depth, std::wstring& out) {
    AppendItemLines(items, depth, MenuLineForm::Ids, out);
}

// Only the top level is listed, flush left and without shortcuts, so submenu children never
// appear.
void AppendFolderMenuLines(const std::wstring& folder, const std::vector<MenuItem>& items, std::wstring& out) {
    AppendLine(out, L"[tree menu] " + folder);
    for (const MenuItem& item : items) {
        if (item.kind == MenuItemKind::Separator) {
            AppendLine(out, L"--------");
            continue;
        }
        std::wstring line = item.text + L"  #" + std::to_wstring(item.id);
        if (item.checked) line += L"  [x]";
        if (!item.enabled) line += L"  (off)";
        AppendLine(out, line);
    }
}

// The title stands flush left, and its items start one level in, at two spaces.
void AppendMenuBarLines(const std::wstring& title, const std::vector<MenuItem>& items, std::wstring& out) {
    AppendLine(out, title);
    AppendItemLines(items, 1, MenuLineForm::Checks, out);
}

// Indents four spaces a level, twice the toolkit menus' step, and recurses into children whether
// or not submenu is set.
void AppendNativeMenuLines(const std::vector<NativeMenuLine>& items, int depth, std::wstring& out) {
    const std::wstring indent(size_t(4 * depth), L' ');
    for (const NativeMenuLine& item : items) {
        if (item.separator) {
            AppendLine(out, indent + L"--------");
            continue;
        }
        std::wstring line = indent + (item.text.empty() ? L"(drawn by its owner)" : item.text) + L"  #" +
                            std::to_wstring(item.id);
        if (item.disabled) line += L"  [disabled]";
        if (item.checked) line += L"  [x]";
        if (item.hot) line += L"  [hot]";
        if (item.submenu) line += L"  >";
        AppendLine(out, line);
        AppendNativeMenuLines(item.children, depth + 1, out);
    }
}

// Writes one "key=value" line per field in a fixed order. A list field repeats its key once per
// entry, and the fields tied to the picker, the favorites bar or the tree are written only while
// that part is shown.
std::wstring FormatStateReport(const ScriptStateReport& r) {
    std::wstring out;
    auto line = [&](const wchar_t* key, const std::wstring& value) { AppendLine(out, key + value); };
    auto number = [](long long value) { return std::to_wstring(value); };
    line(L"activePane=", number(r.activePane));
    line(L"visiblePanes=", number(r.visiblePanes));
    line(L"location=", r.location);
    line(L"tabs=", number(r.tabs));
    line(L"activeTab=", number(r.activeTab));
    line(L"rows=", number(r.rows));
    line(L"status=", r.status);
    line(L"placeholder=", r.placeholder);
    line(L"listHasFocus=", Flag(r.listHasFocus));
    line(L"focus=", r.focus);
    line(L"title=", r.title);
    line(L"showsFound=", Flag(r.showsFound));
    line(L"searching=", Flag(r.searching));
    line(L"layout=", r.layout);
    line(L"picker=", Flag(r.picker));
    // pickerHot reads -1 whenever the picker is closed, whatever the field holds.
    line(L"pickerHot=", number(r.picker ? r.pickerHot : -1));
    if (r.picker)
        line(L"pickerAt=", RectangleForm(r.pickerAt[0], r.pickerAt[1], r.pickerAt[2], r.pickerAt[3]));
    line(L"favorites=", number(r.favorites));
    line(L"favoriteStar=", Flag(r.favoriteStar));
    for (const std::wstring& path : r.favoritePaths)
        line(L"favorite=", path);
    line(L"view=", r.view);
    // Sort and direction share one line, as in "name,asc".
    line(L"sort=", r.sort + (r.ascending ? L",asc" : L",desc"));
    for (const std::wstring& path : r.selected)
        line(L"selected=", path);
    // At most 40 row lines are written, however many rows the pane has.
    for (size_t i = 0; i < r.rowPaths.size() && i < 40; ++i)
        line(L"row=", r.rowPaths[i]);
    line(L"favBar=", Flag(r.favoritesBar));
    if (r.favoritesBar) {
        line(L"favBarShown=", number(r.favoritesBarShown) + L"/" + number(r.favoritesBarTotal));
        line(L"favBarCurrent=", number(r.favoritesBarCurrent));
        for (size_t i = 0; i < r.favoritesBarItems.size(); ++i) {
            const auto& b = r.favoritesBarItems[i];
            line(L"favBarItem=",
                 number(static_cast<long long>(i)) + L":" + RectangleForm(b.x, b.y, b.width, b.height));
        }
        if (r.favoritesBarHasMore) {
            const auto& b = r.favoritesBarMore;
            line(L"favBarMore=", RectangleForm(b.x, b.y, b.width, b.height));
        }
    }
    line(L"tree=", Flag(r.tree));
    line(L"treeFocus=", Flag(r.treeFocus));
    line(L"treeWidth=", number(r.treeWidth));
    line(L"treeSelected=", r.treeSelected);
    if (r.tree)
        for (const std::wstring& row : r.treeRows)
            line(L"treeRow=", row);
    return out;
}

std::wstring FormatHitReport(const ScriptHitReport& r) {
    std::wstring out;
    wchar_t head[200];
    // %f writes six decimals, so a point at 10,20 appears as "at 10.000000,20.000000".
    swprintf(head, 200, L"at %f,%f scale %f size %fx%f", double(r.x), double(r.y), double(r.scale),
             double(r.width), double(r.height));
    AppendLine(out, head);
    AppendLine(out, L"tooltip=" + r.tooltip);
    for (const ScriptHitReport::Line& l : r.chain)
        AppendLine(out, l.typeName + L" " +
                            RectangleForm(static_cast<long long>(std::trunc(l.x)),
                                          static_cast<long long>(std::trunc(l.y)),
                                          static_cast<long long>(std::trunc(l.width)),
                                          static_cast<long long>(std::trunc(l.height))));
    return out;
}

} // namespace App
