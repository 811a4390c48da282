/*
 * Runs one script line against a ScriptTarget. RunScriptCommand parses the line into a name and an
 * argument, reads the argument's leading numbers once, and dispatches through a fixed table to a
 * handler. A name not in the table but starting with a nonzero number runs as a window command id.
 * Handlers drive the window either through the host's own events (keys, text, wheel, Ctrl+click)
 * or by sending or posting window messages (mouse, drag, picker, menu keys). The report commands
 * write their text atomically to the file their argument names.
 */
#include "automation/script_commands.h"

#include "automation/script_files.h"
#include "explorer/favorites.h"
#include "explorer/text_file.h"
#include "widget/core/kit.h"
#include "widget/core/popup.h"
#include "widget/core/window.h"
#include "widget/input/button.h"
#include "widget/input/context_menu.h"
#include "widget/input/menu_bar.h"
#include "widget/input/toolbar.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace App {

using namespace Zembra::Widget;

namespace {

// What a handler gets: the command split at its '=', and the numbers its argument starts with.
struct Call {
    // References into the caller's parsed command, so a Call is valid only for the one handler
    // call it is built for.
    const std::wstring& name;
    const std::wstring& arg;
    const ScriptNumbers& n;
};

using Handler = void (*)(ScriptTarget& target, const Call& call);

// A command that cannot run is reported on the debugger's channel and the standard error; the
// script goes on.
void ReportScriptFailure(const std::wstring& what) {
    // Both channels get the same line, and the flush makes it appear at once.
    const std::wstring line = L"script step failed: " + what + L"\n";
    OutputDebugStringW(line.c_str());
    std::fputws(line.c_str(), stderr);
    std::fflush(stderr);
}

void SendMouse(HWND window, UINT message, float x, float y, WPARAM buttons) {
    // The message position is made from x and y with the target window's own DPI.
    SendMessageW(window, message, buttons, LPARAM(MouseMessagePosition(x, y, GetDpiForWindow(window))));
}

std::vector<NativeMenuLine> NativeMenuLines(HMENU menu) {
    std::vector<NativeMenuLine> lines;
    const int count = GetMenuItemCount(menu);
    // Walks the items by position and recurses into submenus; an item whose information cannot be
    // read is skipped, and text longer than 255 units is cut.
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 255;
        if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info)) continue;
        NativeMenuLine line;
        line.separator = (info.fType & MFT_SEPARATOR) != 0;
        line.text = text;
        line.id = info.wID;
        line.disabled = (info.fState & (MFS_DISABLED | MFS_GRAYED)) != 0;
        line.checked = (info.fState & MFS_CHECKED) != 0;
        line.hot = (info.fState & MFS_HILITE) != 0;
        line.submenu = info.hSubMenu != nullptr;
        if (info.hSubMenu) line.children = NativeMenuLines(info.hSubMenu);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<HWND> ThreadWindows() {
    std::vector<HWND> windows;
    // EnumThreadWindows gives the top-level windows of the calling thread, each pushed through the
    // LPARAM into windows.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM data) {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
            return TRUE;
        },
        LPARAM(&windows));
    return windows;
}

std::wstring TypeNameOf(const Widget& w) {
    return std::wstring(w.TypeName(), w.TypeName() + strlen(w.TypeName()));
}

// ---- The active pane ----

void Navigate(ScriptTarget& t, const Call& c) {
    t.Navigate(c.arg);
}
void Select(ScriptTarget& t, const Call& c) {
    t.SelectName(c.arg);
}
void Tab(ScriptTarget& t, const Call& c) {
    t.OpenTab(c.arg);
}
void Filter(ScriptTarget& t, const Call& c) {
    t.SetFilter(c.arg);
}
void Rename(ScriptTarget& t, const Call& c) {
    t.RenameSelected(c.arg);
}

// ---- The window ----

void Theme(ScriptTarget&, const Call& c) {
    Kit::SetThemeChoice(ScriptThemeChoice(c.arg));
}

void Resize(ScriptTarget& t, const Call& c) {
    int w = 0, h = 0;
    // The size changes only when the argument reads as a width and height; position, z order and
    // activation stay as they are.
    if (ReadSizeArgument(c.arg, w, h))
        SetWindowPos(t.HostWindow().Handle(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Shot(ScriptTarget& t, const Call& c) {
    SaveBitmapFile(t.HostWindow().Capture(), c.arg);
}

void Activate(ScriptTarget& t, const Call&) {
    // Only the message is sent; which window is in the foreground does not change.
    SendMessageW(t.HostWindow().Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
}

void Favfile(ScriptTarget& t, const Call& c) {
    Zembra::Explorer::FavoriteList list;
    size_t start = 0;
    // Splits the argument at each bar and skips empty pieces, so a||b| gives a and b; start
    // passing the end stops the loop after the last piece.
    while (start <= c.arg.size()) {
        size_t bar = c.arg.find(L'|', start);
        if (bar == c.arg.npos) bar = c.arg.size();
        if (bar > start) list.Add(c.arg.substr(start, bar - start));
        start = bar + 1;
    }
    // With no favorites file the list is built and then dropped.
    if (const std::wstring path = t.FavoritesFile(); !path.empty())
        Zembra::Explorer::WriteTextFileAtomic(path, list.Serialize());
}

void Wait(ScriptTarget&, const Call&) {}

// ---- Keys ----

void Key(ScriptTarget& t, const Call& c) {
    const KeySpec k = ParseKeySpec(c.arg);
    // A zero key means the spec did not parse; the step is reported and skipped.
    if (k.key == 0) {
        ReportScriptFailure(L"no such key: " + c.arg);
        return;
    }
    KeyEvent e;
    e.key = k.key;
    e.modifiers = uint8_t((k.ctrl ? Modifiers::Ctrl : 0) | (k.shift ? Modifiers::Shift : 0) |
                          (k.alt ? Modifiers::Alt : 0));
    // An Alt combination is marked as a system key, as Windows marks Alt keys.
    e.system = k.alt;
    Host& host = t.HostWindow();
    // Down and then up at once, both with the same modifiers.
    host.KeyDown(e);
    host.KeyUp(e);
}

void Text(ScriptTarget& t, const Call& c) {
    Host& host = t.HostWindow();
    // Each UTF-16 unit goes as its own character event, so a surrogate pair arrives in two.
    for (wchar_t unit : c.arg)
        host.Char(CharEvent{unit, 0, false});
}

void AccessKey(ScriptTarget& t, const Call& c) {
    // Only the first character counts, uppercased; an empty argument does nothing.
    if (!c.arg.empty()) t.HostWindow().HandleAccessKey(uint32_t(towupper(c.arg[0])));
}

// Posted, so that a menu's own loop reads them.
void MenuKey(ScriptTarget& t, const Call& c) {
    const KeySpec k = ParseKeySpec(c.arg);
    if (k.key == 0) {
        ReportScriptFailure(L"no such key: " + c.arg);
        return;
    }
    // The key goes without modifiers and with a zero lParam.
    PostMessageW(t.HostWindow().Handle(), WM_KEYDOWN, k.key, 0);
    PostMessageW(t.HostWindow().Handle(), WM_KEYUP, k.key, 0);
}

void EndMenuNow(ScriptTarget&, const Call&) {
    EndMenu();
}

// ---- The mouse ----

void Wheel(ScriptTarget& t, const Call& c) {
    // Needs x, y and the delta; a delta under 1 in size is sent as precise scrolling.
    if (c.n.count < 3) return;
    WheelEvent e;
    e.position = {c.n.x, c.n.y};
    e.deltaY = c.n.p;
    e.precise = std::fabs(c.n.p) < 1;
    e.modifiers = c.name == L"cwheel" ? Modifiers::Ctrl : 0;
    t.HostWindow().PointerWheel(e);
}

// move, click, dclick, down, up, rclick and mclick, as the window's messages.
void Mouse(ScriptTarget& t, const Call& c) {
    if (c.n.count < 2) return;
    const HWND hwnd = t.HostWindow().Handle();
    const std::wstring& name = c.name;
    const float x = c.n.x, y = c.n.y;
    // Every name but up starts with a move to the point, so hover is set before any button.
    if (name != L"up") SendMouse(hwnd, WM_MOUSEMOVE, x, y, 0);
    if (name == L"click" || name == L"dclick" || name == L"down") SendMouse(hwnd, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    if (name == L"click" || name == L"dclick" || name == L"up") SendMouse(hwnd, WM_LBUTTONUP, x, y, 0);
    // A double click goes down, up, double-click, up, the order Windows itself sends.
    if (name == L"dclick") {
        SendMouse(hwnd, WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
        SendMouse(hwnd, WM_LBUTTONUP, x, y, 0);
    }
    if (name == L"rclick") {
        SendMouse(hwnd, WM_RBUTTONDOWN, x, y, MK_RBUTTON);
        SendMouse(hwnd, WM_RBUTTONUP, x, y, 0);
    }
    if (name == L"mclick") {
        SendMouse(hwnd, WM_MBUTTONDOWN, x, y, MK_MBUTTON);
        SendMouse(hwnd, WM_MBUTTONUP, x, y, 0);
    }
}

// A Ctrl+click on the favorites bar, and only there.
void CtrlClick(ScriptTarget& t, const Call& c) {
    Widget* bar = t.FavoritesBar();
    if (c.n.count < 2 || !bar) return;
    Host& host = t.HostWindow();
    Widget* hit = host.HitTest({c.n.x, c.n.y});
    // Any hit outside the bar ends the step, so the Ctrl+click cannot land on another widget.
    if (!hit || !(hit == bar || bar->Contains(hit))) return;
    // Through the host's pointer events rather than window messages, so Ctrl travels in each
    // event.
    host.PointerMove(PointerEvent{{c.n.x, c.n.y}, 0, Modifiers::Ctrl, 1, 0});
    host.PointerDown(PointerEvent{{c.n.x, c.n.y}, 1, Modifiers::Ctrl, 1, 0});
    host.PointerUp(PointerEvent{{c.n.x, c.n.y}, 1, Modifiers::Ctrl, 1, 0});
}

void Drag(ScriptTarget& t, const Call& c) {
    if (c.n.count < 4) return;
    // A drag that would start on a pane is not sent.
    if (t.IsOnPane({c.n.x, c.n.y})) return;
    const HWND hwnd = t.HostWindow().Handle();
    const ScriptNumbers& n = c.n;
    SendMouse(hwnd, WM_MOUSEMOVE, n.x, n.y, 0);
    SendMouse(hwnd, WM_LBUTTONDOWN, n.x, n.y, MK_LBUTTON);
    // Eight moves along the line from (x,y) to (p,q): from (0,0) to (80,40) they pass (10,5),
    // (20,10) and so on up to (80,40), where the button goes up.
    for (int i = 1; i <= 8; ++i)
        SendMouse(hwnd, WM_MOUSEMOVE, n.x + float(i) / 8 * (n.p - n.x), n.y + float(i) / 8 * (n.q - n.y),
                  MK_LBUTTON);
    SendMouse(hwnd, WM_LBUTTONUP, n.p, n.q, 0);
}

// picker (a capture of the open picker), pickermove and pickerclick (a cell's centre, or a point).
void Picker(ScriptTarget& t, const Call& c) {
    Popup* popup = t.PickerPopup();
    if (!popup) return;
    if (c.name == L"picker") {
        SaveBitmapFile(popup->Capture(), c.arg);
        return;
    }
    // Two numbers give a point in the popup; otherwise the leading integer names a cell whose
    // centre PickerCellCentre gives.
    const ScriptPoint p = c.n.count >= 2 ? ScriptPoint{c.n.x, c.n.y} : PickerCellCentre(LeadingInteger(c.arg));
    SendMouse(popup->Handle(), WM_MOUSEMOVE, p.x, p.y, 0);
    if (c.name == L"pickerclick") {
        SendMouse(popup->Handle(), WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        SendMouse(popup->Handle(), WM_LBUTTONUP, p.x, p.y, 0);
    }
}

// ---- Reports ----

void Hit(ScriptTarget& t, const Call& c) {
    if (c.n.count < 2) return;
    const std::wstring& arg = c.arg;
    // The file name is whatever follows the second comma, so hit=10,20,out.txt writes out.txt;
    // with fewer than two commas nothing is written.
    const size_t first = arg.find(L','), second = first == arg.npos ? arg.npos : arg.find(L',', first + 1);
    if (second == arg.npos) return;
    Window& window = t.HostWindow();
    ScriptHitReport r;
    r.x = c.n.x;
    r.y = c.n.y;
    r.scale = window.Dpi() / 96.0f;
    r.width = window.ClientSize().width;
    r.height = window.ClientSize().height;
    Widget* hit = window.HitTest({c.n.x, c.n.y});
    // The chain runs from the hit widget up to the root, each with its host origin and size; the
    // tooltip is the innermost non-empty one.
    for (Widget* w = hit; w; w = w->Parent()) {
        if (r.tooltip.empty()) r.tooltip = w->ToolTipText();
        const Point o = w->PointToHost({0, 0});
        r.chain.push_back({TypeNameOf(*w), o.x, o.y, w->Bounds().width, w->Bounds().height});
    }
    Zembra::Explorer::WriteTextFileAtomic(arg.substr(second + 1), FormatHitReport(r));
}

// The favorites menu with what it hangs from: the favorites bar's "More" button (and the first
// favorite it lists) or the toolbar's button.
void AppendFavoritesMenu(ScriptTarget& t, const Input::ContextMenu& menu, POINT origin, std::wstring& out) {
    out += L"[favorites menu]\n";
    const int first = t.FavoritesMenuAnchor();
    if (first >= 0) out += L"first=" + std::to_wstring(first) + L"\n";
    Window& window = t.HostWindow();
    Input::Toolbar* toolbar = t.Toolbar();
    Widget* button = t.FavoritesMenuButton();
    // A button that exists but is hidden counts as overflowed, and the toolbar's overflow button
    // is measured instead.
    const bool overflowed = button && !button->IsVisible();
    out += std::wstring(L"overflowed=") + (overflowed ? L"1" : L"0") + L"\n";
    if (overflowed && toolbar) button = toolbar->OverflowButton();
    // The button's box, in screen pixels from the client origin, is written only when the menu has
    // no favorites-bar anchor.
    if (button && first < 0) {
        const Point a = window.ClientToScreen(button->PointToHost({0, 0}));
        const Point b =
            window.ClientToScreen(button->PointToHost({button->Bounds().width, button->Bounds().height}));
        out += L"button=" +
               RectangleForm(std::lround(a.x) - origin.x, std::lround(a.y) - origin.y, std::lround(b.x - a.x),
                             std::lround(b.y - a.y)) +
               L"\n";
    }
    AppendMenuLines(menu.items, 0, out);
}

// The system's menus open on this thread, the favorites menu, and every other visible pop-up.
void Menu(ScriptTarget& t, const Call& c) {
    const HWND hwnd = t.HostWindow().Handle();
    std::wstring out;
    bool any = false;
    for (HWND w : ThreadWindows()) {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        // Only visible windows of the system's menu window class count, and each one's menu handle
        // comes from MN_GETHMENU.
        if (!IsWindowVisible(w) || std::wstring(cls) != L"#32768") continue;
        any = true;
        out += L"[menu]\n";
        AppendNativeMenuLines(NativeMenuLines(HMENU(SendMessageW(w, MN_GETHMENU, 0, 0))), 0, out);
    }
    if (!any) out += L"(no menu)\n";
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    std::wstring folder;
    if (const Input::ContextMenu* folderMenu = t.OpenFolderMenu(folder))
        AppendFolderMenuLines(folder, folderMenu->items, out);
    if (const Input::ContextMenu* favorites = t.OpenFavoritesMenu()) AppendFavoritesMenu(t, *favorites, origin, out);
    // Every other visible top-level window of the thread is listed by its box from the client
    // origin, the menus above among them.
    for (HWND w : ThreadWindows()) {
        if (w == hwnd || !IsWindowVisible(w) || (GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) continue;
        RECT r;
        GetWindowRect(w, &r);
        out += L"popup=" + RectangleForm(r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top) +
               L"\n";
    }
    Zembra::Explorer::WriteTextFileAtomic(c.arg, out);
}

void TreeMenu(ScriptTarget& t, const Call& c) {
    std::wstring folder;
    // The command runs only while the folder menu is open.
    if (t.OpenFolderMenu(folder)) t.RunFolderMenuCommand(LeadingInteger(c.arg));
}

void MenuBarReport(ScriptTarget& t, const Call& c) {
    std::wstring out;
    if (Input::MenuBar* bar = t.MenuBar())
        for (const Input::MenuBarEntry& m : bar->Menus())
            AppendMenuBarLines(m.title, m.items, out);
    Zembra::Explorer::WriteTextFileAtomic(c.arg, out);
}

void State(ScriptTarget& t, const Call& c) {
    Zembra::Explorer::WriteTextFileAtomic(c.arg, FormatStateReport(t.StateReport()));
}

// Built once on first use; names that share a handler are told apart inside it by call.name.
const std::unordered_map<std::wstring, Handler>& Commands() {
    static const std::unordered_map<std::wstring, Handler> table = {
        {L"nav", Navigate},
        {L"select", Select},
        {L"tab", Tab},
        {L"filter", Filter},
        {L"rename", Rename},
        {L"theme", Theme},
        {L"size", Resize},
        {L"shot", Shot},
        {L"key", Key},
        {L"text", Text},
        {L"wheel", Wheel},
        {L"cwheel", Wheel},
        {L"move", Mouse},
        {L"click", Mouse},
        {L"dclick", Mouse},
        {L"down", Mouse},
        {L"up", Mouse},
        {L"rclick", Mouse},
        {L"mclick", Mouse},
        {L"cclick", CtrlClick},
        {L"drag", Drag},
        {L"hit", Hit},
        {L"menu", Menu},
        {L"menubar", MenuBarReport},
        {L"favfile", Favfile},
        {L"accesskey", AccessKey},
        {L"activate", Activate},
        {L"treemenu", TreeMenu},
        {L"picker", Picker},
        {L"pickermove", Picker},
        {L"pickerclick", Picker},
        {L"menukey", MenuKey},
        {L"endmenu", EndMenuNow},
        {L"state", State},
        {L"wait", Wait},
    };
    return table;
}

} // namespace

void RunScriptCommand(ScriptTarget& target, const std::wstring& text) {
    // Layout is brought up to date first, so hit tests and reported boxes see the current window.
    target.HostWindow().UpdateLayout();
    const ScriptCommand c = ParseScriptCommand(text);
    const ScriptNumbers n = ReadScriptNumbers(c.argument);
    const auto& commands = Commands();
    if (auto found = commands.find(c.name); found != commands.end()) {
        found->second(target, Call{c.name, c.argument, n});
    } else if (const int id = LeadingInteger(c.name); id != 0) {
        target.RunCommand(id);
    }
}

bool IsScriptCommandName(const std::wstring& name) {
    // True only for names in the handler table, not for numeric command ids.
    return Commands().count(name) != 0;
}

} // namespace App
