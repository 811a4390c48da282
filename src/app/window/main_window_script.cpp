// Scripts that drive the window like a user, for tests of the real program: one step every 0.6
// seconds, each one or more commands, with reports and captures written to files.
#include "app/window/main_window.h"

#include "app/panes/layout_picker.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_view.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "automation/script_files.h"
#include "automation/script_text.h"
#include "explorer/favorites.h"
#include "explorer/text_file.h"
#include "startup/data_directory.h"
#include "widget/core/kit.h"
#include "widget/core/popup.h"
#include "widget/input/context_menu.h"
#include "widget/input/button.h"
#include "widget/input/menu_bar.h"
#include "widget/input/toolbar.h"

#include <cmath>
#include <cstdio>

namespace App {

using namespace Zembra::Widget;

namespace {

constexpr double FirstStepSeconds = 1.2;
constexpr double StepSeconds = 0.6;

void SendMouse(HWND window, UINT message, float x, float y, WPARAM buttons) {
    SendMessageW(window, message, buttons, LPARAM(MouseMessagePosition(x, y, GetDpiForWindow(window))));
}

std::vector<NativeMenuLine> NativeMenuLines(HMENU menu) {
    std::vector<NativeMenuLine> lines;
    const int count = GetMenuItemCount(menu);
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
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM data) {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
            return TRUE;
        },
        LPARAM(&windows));
    return windows;
}

} // namespace

// A command that cannot run is reported on the debugger's channel and the standard error; the
// script goes on.
static void ReportScriptFailure(const std::wstring& what) {
    const std::wstring line = L"script step failed: " + what + L"\n";
    OutputDebugStringW(line.c_str());
    std::fputws(line.c_str(), stderr);
    std::fflush(stderr);
}

void MainWindow::RunScript(const std::wstring& script) {
    for (std::wstring& step : SplitScriptSteps(script))
        scriptSteps.push_back(std::move(step));
    if (Root())
        Root()->SetTimer(
            FirstStepSeconds, [this] { RunScriptStep(); }, false);
}

void MainWindow::RunScriptStep() {
    if (scriptSteps.empty()) {
        Close();
        return;
    }
    // The step leaves the list before it runs: a command that opens a modal loop lets later steps
    // run from inside it, and they must not run this one again.
    const std::wstring step = scriptSteps.front();
    scriptSteps.erase(scriptSteps.begin());
    if (Root())
        Root()->SetTimer(
            StepSeconds, [this] { RunScriptStep(); }, false);
    std::weak_ptr<bool> weak = alive;
    for (const std::wstring& command : SplitStepCommands(step)) {
        RunScriptCommand(command);
        if (auto a = weak.lock(); !a || !*a) return;
    }
}

void MainWindow::RunScriptCommand(const std::wstring& text) {
    UpdateLayout();
    const ScriptCommand c = ParseScriptCommand(text);
    const ScriptNumbers n = ReadScriptNumbers(c.argument);
    const std::wstring& name = c.name;
    const std::wstring& arg = c.argument;
    PaneView* a = ActivePane();
    HWND hwnd = Handle();

    if (name == L"nav") {
        if (a) a->Navigate(arg, L"");
    } else if (name == L"select") {
        if (a) a->ReloadAndSelect(arg, false);
    } else if (name == L"tab") {
        if (a) a->OpenTab(arg, true, -1);
    } else if (name == L"filter") {
        if (a) a->SetFilter(arg);
    } else if (name == L"rename") {
        if (a)
            if (const int64_t row = a->SingleSelectedRow(); row >= 0)
                PaneRename(*a, a->Source().FullPath(row), arg);
    } else if (name == L"theme") {
        Kit::SetThemeChoice(ScriptThemeChoice(arg));
    } else if (name == L"size") {
        int w = 0, h = 0;
        if (ReadSizeArgument(arg, w, h))
            SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (name == L"shot") {
        SaveBitmapFile(Capture(), arg);
    } else if (name == L"key") {
        const KeySpec k = ParseKeySpec(arg);
        if (k.key == 0) {
            ReportScriptFailure(L"no such key: " + arg);
            return;
        }
        KeyEvent e;
        e.key = k.key;
        e.modifiers = uint8_t((k.ctrl ? Modifiers::Ctrl : 0) | (k.shift ? Modifiers::Shift : 0) |
                              (k.alt ? Modifiers::Alt : 0));
        e.system = k.alt;
        KeyDown(e);
        KeyUp(e);
    } else if (name == L"text") {
        for (wchar_t unit : arg)
            Char(CharEvent{unit, 0, false});
    } else if (name == L"wheel" || name == L"cwheel") {
        if (n.count < 3) return;
        WheelEvent e;
        e.position = {n.x, n.y};
        e.deltaY = n.p;
        e.precise = std::fabs(n.p) < 1;
        e.modifiers = name == L"cwheel" ? Modifiers::Ctrl : 0;
        PointerWheel(e);
    } else if (name == L"move" || name == L"click" || name == L"dclick" || name == L"down" || name == L"up" ||
               name == L"rclick" || name == L"mclick") {
        if (n.count < 2) return;
        if (name != L"up") SendMouse(hwnd, WM_MOUSEMOVE, n.x, n.y, 0);
        if (name == L"click" || name == L"dclick" || name == L"down")
            SendMouse(hwnd, WM_LBUTTONDOWN, n.x, n.y, MK_LBUTTON);
        if (name == L"click" || name == L"dclick" || name == L"up")
            SendMouse(hwnd, WM_LBUTTONUP, n.x, n.y, 0);
        if (name == L"dclick") {
            SendMouse(hwnd, WM_LBUTTONDBLCLK, n.x, n.y, MK_LBUTTON);
            SendMouse(hwnd, WM_LBUTTONUP, n.x, n.y, 0);
        }
        if (name == L"rclick") {
            SendMouse(hwnd, WM_RBUTTONDOWN, n.x, n.y, MK_RBUTTON);
            SendMouse(hwnd, WM_RBUTTONUP, n.x, n.y, 0);
        }
        if (name == L"mclick") {
            SendMouse(hwnd, WM_MBUTTONDOWN, n.x, n.y, MK_MBUTTON);
            SendMouse(hwnd, WM_MBUTTONUP, n.x, n.y, 0);
        }
    } else if (name == L"cclick") {
        if (n.count < 2 || !favoritesBar) return;
        Widget* hit = HitTest({n.x, n.y});
        if (!hit || !(hit == favoritesBar || favoritesBar->Contains(hit))) return;
        PointerMove(PointerEvent{{n.x, n.y}, 0, Modifiers::Ctrl, 1, 0});
        PointerDown(PointerEvent{{n.x, n.y}, 1, Modifiers::Ctrl, 1, 0});
        PointerUp(PointerEvent{{n.x, n.y}, 1, Modifiers::Ctrl, 1, 0});
    } else if (name == L"drag") {
        if (n.count < 4) return;
        for (Widget* w = HitTest({n.x, n.y}); w && w != paneGrid; w = w->Parent())
            if (dynamic_cast<PaneView*>(w)) return;
        SendMouse(hwnd, WM_MOUSEMOVE, n.x, n.y, 0);
        SendMouse(hwnd, WM_LBUTTONDOWN, n.x, n.y, MK_LBUTTON);
        for (int i = 1; i <= 8; ++i)
            SendMouse(hwnd, WM_MOUSEMOVE, n.x + float(i) / 8 * (n.p - n.x), n.y + float(i) / 8 * (n.q - n.y),
                      MK_LBUTTON);
        SendMouse(hwnd, WM_LBUTTONUP, n.p, n.q, 0);
    } else if (name == L"hit") {
        if (n.count < 2) return;
        const size_t first = arg.find(L','),
                     second = first == arg.npos ? arg.npos : arg.find(L',', first + 1);
        if (second == arg.npos) return;
        ScriptHitReport r;
        r.x = n.x;
        r.y = n.y;
        r.scale = Scale();
        r.width = ClientSize().width;
        r.height = ClientSize().height;
        Widget* hit = HitTest({n.x, n.y});
        for (Widget* w = hit; w; w = w->Parent()) {
            if (r.tooltip.empty()) r.tooltip = w->ToolTipText();
            const Point o = w->PointToHost({0, 0});
            r.chain.push_back({std::wstring(w->TypeName(), w->TypeName() + strlen(w->TypeName())), o.x, o.y,
                               w->Bounds().width, w->Bounds().height});
        }
        Zembra::Explorer::WriteTextFileAtomic(arg.substr(second + 1), FormatHitReport(r));
    } else if (name == L"menu") {
        std::wstring out;
        bool any = false;
        for (HWND w : ThreadWindows()) {
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (!IsWindowVisible(w) || std::wstring(cls) != L"#32768") continue;
            any = true;
            out += L"[menu]\n";
            AppendNativeMenuLines(NativeMenuLines(HMENU(SendMessageW(w, MN_GETHMENU, 0, 0))), 0, out);
        }
        if (!any) out += L"(no menu)\n";
        POINT origin{0, 0};
        ::ClientToScreen(hwnd, &origin);
        if (favoritesMenu && favoritesMenu->IsOpen()) {
            // Opened from the toolbar (the favorites bar's own "More" button does not exist yet).
            out += L"[favorites menu]\n";
            Widget* button = nullptr;
            for (size_t i = 0; toolbar && i < toolbar->Items().size(); ++i)
                if (toolbar->Items()[i].id == 1052) button = toolbar->ItemWidget(i);
            const bool overflowed = button && !button->IsVisible();
            out += std::wstring(L"overflowed=") + (overflowed ? L"1" : L"0") + L"\n";
            if (overflowed && toolbar) button = toolbar->OverflowButton();
            if (button) {
                const Point a = ClientToScreen(button->PointToHost({0, 0}));
                const Point b =
                    ClientToScreen(button->PointToHost({button->Bounds().width, button->Bounds().height}));
                out += L"button=" +
                       RectangleForm(std::lround(a.x) - origin.x, std::lround(a.y) - origin.y,
                                     std::lround(b.x - a.x), std::lround(b.y - a.y)) +
                       L"\n";
            }
            AppendMenuLines(favoritesMenu->items, 0, out);
        }
        for (HWND w : ThreadWindows()) {
            if (w == hwnd || !IsWindowVisible(w) || (GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) continue;
            RECT r;
            GetWindowRect(w, &r);
            out += L"popup=" +
                   RectangleForm(r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top) +
                   L"\n";
        }
        Zembra::Explorer::WriteTextFileAtomic(arg, out);
    } else if (name == L"menubar") {
        std::wstring out;
        if (menuBar)
            for (const Input::MenuBarEntry& m : menuBar->Menus())
                AppendMenuBarLines(m.title, m.items, out);
        Zembra::Explorer::WriteTextFileAtomic(arg, out);
    } else if (name == L"favfile") {
        Zembra::Explorer::FavoriteList list;
        size_t start = 0;
        while (start <= arg.size()) {
            size_t bar = arg.find(L'|', start);
            if (bar == arg.npos) bar = arg.size();
            if (bar > start) list.Add(arg.substr(start, bar - start));
            start = bar + 1;
        }
        if (!favoritesPath.empty()) Zembra::Explorer::WriteTextFileAtomic(favoritesPath, list.Serialize());
    } else if (name == L"accesskey") {
        if (!arg.empty()) HandleAccessKey(uint32_t(towupper(arg[0])));
    } else if (name == L"activate") {
        SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    } else if (name == L"picker" || name == L"pickermove" || name == L"pickerclick") {
        if (!picker || !picker->IsOpen() || !picker->GetPopup()) return;
        Popup* popup = picker->GetPopup();
        if (name == L"picker") {
            SaveBitmapFile(popup->Capture(), arg);
            return;
        }
        const ScriptPoint p = n.count >= 2 ? ScriptPoint{n.x, n.y} : PickerCellCentre(LeadingInteger(arg));
        SendMouse(popup->Handle(), WM_MOUSEMOVE, p.x, p.y, 0);
        if (name == L"pickerclick") {
            SendMouse(popup->Handle(), WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
            SendMouse(popup->Handle(), WM_LBUTTONUP, p.x, p.y, 0);
        }
    } else if (name == L"menukey") {
        const KeySpec k = ParseKeySpec(arg);
        if (k.key == 0) {
            ReportScriptFailure(L"no such key: " + arg);
            return;
        }
        PostMessageW(hwnd, WM_KEYDOWN, k.key, 0);
        PostMessageW(hwnd, WM_KEYUP, k.key, 0);
    } else if (name == L"endmenu") {
        EndMenu();
    } else if (name == L"state") {
        ScriptStateReport r;
        if (paneGrid) {
            r.activePane = paneGrid->ActiveIndex();
            r.visiblePanes = paneGrid->VisibleCount();
            r.layout = paneGrid->Layout().id;
        }
        if (a) {
            const PaneState t = a->State();
            r.location = t.location;
            r.tabs = a->TabCount();
            r.activeTab = a->ActiveIndex();
            r.rows = int64_t(a->Source().RowCount());
            Widget* focused = Focused();
            r.listHasFocus = focused && (focused == static_cast<Widget*>(a->List()) ||
                                         focused == static_cast<Widget*>(a->Grid()));
            r.showsFound = t.searchShown;
            r.searching = t.searchRunning;
            r.view = Zembra::Explorer::ViewModeName(t.viewMode);
            static const wchar_t* sorts[] = {L"name", L"modified", L"type", L"size"};
            r.sort = sorts[std::clamp(int(t.sortKey), 0, 3)];
            r.ascending = t.ascending;
            r.selected = a->SelectedPaths();
            for (int64_t row = 0; row < 40 && row < int64_t(a->Source().RowCount()); ++row)
                r.rowPaths.push_back(a->Source().FullPath(row));
        }
        if (Widget* focused = Focused())
            r.focus.assign(focused->TypeName(), focused->TypeName() + strlen(focused->TypeName()));
        wchar_t title[512] = {};
        GetWindowTextW(hwnd, title, 512);
        r.title = title;
        r.picker = picker && picker->IsOpen();
        if (r.picker && picker->GetPanel()) r.pickerHot = picker->GetPanel()->hover;
        if (r.picker && picker->GetPopup()) {
            RECT pr;
            GetWindowRect(picker->GetPopup()->Handle(), &pr);
            POINT origin{0, 0};
            ::ClientToScreen(hwnd, &origin);
            r.pickerAt[0] = pr.left - origin.x, r.pickerAt[1] = pr.top - origin.y;
            r.pickerAt[2] = pr.right - pr.left, r.pickerAt[3] = pr.bottom - pr.top;
        }
        r.favorites = int(favoritesState.list.Count());
        r.favoritePaths = favoritesState.list.Entries();
        r.favoriteStar = CurrentCommandState().locationFavoriteIndex >= 0;
        r.favoritesBar = favoritesBarShown;
        r.favoritesBarTotal = int(favoritesState.list.Count());
        r.tree = treeShown;
        r.treeWidth = int(treeShown ? treeWidthInUse : 0);
        r.treeSelected = folderTree ? folderTree->SelectedPath() : std::wstring();
        Zembra::Explorer::WriteTextFileAtomic(arg, FormatStateReport(r));
    } else if (name == L"wait") {
    } else if (const int id = LeadingInteger(name); id != 0) {
        if (CanExecute(id)) ExecuteCommand(id);
    }
}

} // namespace App
