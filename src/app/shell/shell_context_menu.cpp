/*
 * Builds a popup menu from the shell's context menu, for selected items or for a folder's
 * background, and merges the program's own items into it. It tracks the menu modally and turns the
 * chosen id into a ShellMenuResult. BuildShellMenu fills the menu and keeps the shell's
 * IContextMenu in ShellMenuState, plus IContextMenu3 or IContextMenu2 when the menu offers one.
 * While tracking, HandleShellMenuMessage forwards drawing and submenu messages through those
 * interfaces. ResolveShellMenuCommand then sorts the id into a program command, a verb the program
 * performs itself, or a verb carried out through ShellActions. ShowShellContextMenu runs these
 * steps in that order, and after tracking it keeps only the IContextMenu, until the id is
 * resolved.
 */
#include "app/shell/shell_context_menu.h"

#include "app/shell/shell_item_set.h"
#include "explorer/paths.h"
#include "platform/shell_items.h"
#include "strings/app_strings.h"

#include <shlguid.h>
#include <shlobj.h>

#include <algorithm>
#include <cmath>

namespace App::Shell {

using Zembra::ComPtr;

namespace {

// The toolkit's screen points are whole pixels in practice; anything else is rounded and kept within
// the range a POINT holds.
POINT ScreenPixel(Zembra::Widget::Point screen) {
    // A non-finite value becomes 0. Others are clamped to ±1e9 before rounding, so lround's result
    // fits a 32-bit LONG: 12.6 gives 13, and 5e12 gives 1000000000.
    auto pixel = [](float value) {
        if (!std::isfinite(value)) return LONG(0);
        return LONG(std::lround(std::clamp(value, -1e9f, 1e9f)));
    };
    return POINT{pixel(screen.x), pixel(screen.y)};
}

// The shell verbs the program carries out with its own rename editor, delete, clipboard and paste.
constexpr const wchar_t* OwnVerbs[] = {L"open", L"rename", L"delete", L"cut", L"copy", L"paste"};

// Creates the shell's CLSID_NewMenu handler and initializes it with the folder's parsed
// identifier. It then asks the handler to add its items at the top of menu, with ids from
// FirstShellCommandId to LastShellCommandId. An empty folder or the This PC location gets no shell
// part, so the menu holds only the program's items. Any failing step yields null.
ComPtr<IContextMenu> BackgroundShellMenu(HMENU menu, const std::wstring& folder) {
    if (folder.empty() || folder == Zembra::Explorer::ThisPcLocation) return nullptr;
    Zembra::ItemIdList list = Zembra::ParseDisplayName(folder);
    ComPtr<IShellExtInit> init;
    ComPtr<IContextMenu> shellMenu;
    if (!list ||
        FAILED(CoCreateInstance(CLSID_NewMenu, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit, init.PutVoid())) ||
        FAILED(init->Initialize(list.get(), nullptr, nullptr)) || FAILED(init.As(shellMenu)) ||
        FAILED(shellMenu->QueryContextMenu(menu, 0, FirstShellCommandId, LastShellCommandId, CMF_NORMAL)))
        return nullptr;
    return shellMenu;
}

// The set returns null when the items have different parents. CMF_CANRENAME lets the shell offer
// Rename, and extended adds the verbs normally shown only with Shift held. Items go in from
// position 0, so the shell's default verb is first.
ComPtr<IContextMenu> ItemShellMenu(HMENU menu, HWND owner, const ShellItemSet& items, bool extended) {
    ComPtr<IContextMenu> shellMenu = items.ContextMenu(owner);
    UINT flags = CMF_CANRENAME | (extended ? CMF_EXTENDEDVERBS : 0);
    if (!shellMenu || FAILED(shellMenu->QueryContextMenu(menu, 0, FirstShellCommandId, LastShellCommandId, flags)))
        return nullptr;
    return shellMenu;
}

// Declared ahead because InsertItem and InsertItems call each other to fill nested submenus.
void InsertItems(ShellMenuState& state, HMENU menu, UINT position, const std::vector<ShellMenuItem>& items);

// Handles three cases. An item with children becomes a submenu, filled recursively before it is
// attached. An item with command 0 and no text becomes a separator. Anything else becomes a string
// item. Each attached submenu is recorded in state.appSubmenus, so HandleShellMenuMessage keeps
// its WM_INITMENUPOPUP from the shell.
void InsertItem(ShellMenuState& state, HMENU menu, UINT position, const ShellMenuItem& item) {
    if (!item.children.empty()) {
        HMENU sub = CreatePopupMenu();
        if (!sub) return;
        InsertItems(state, sub, 0, item.children);
        UINT flags = MF_BYPOSITION | MF_POPUP | MF_STRING | (item.enabled ? 0 : MF_GRAYED);
        // A submenu that could not be attached is owned by no menu, so it is destroyed here. Once
        // attached, it goes with its parent when the root menu is destroyed.
        if (!InsertMenuW(menu, position, flags, UINT_PTR(sub), item.text.c_str())) {
            DestroyMenu(sub);
            return;
        }
        state.appSubmenus.push_back(sub);
        return;
    }
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    if (item.command == 0 && item.text.empty()) {
        info.fMask = MIIM_FTYPE;
        info.fType = MFT_SEPARATOR;
    } else {
        info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_FTYPE;
        // A ticked item uses the radio-check type so its check is drawn as a dot; MFS_CHECKED in
        // fState turns the mark on.
        info.fType = item.ticked ? MFT_RADIOCHECK : MFT_STRING;
        info.fState = (item.enabled ? MFS_ENABLED : MFS_DISABLED) | (item.ticked ? MFS_CHECKED : 0);
        info.wID = UINT(item.command);
        info.dwTypeData = const_cast<wchar_t*>(item.text.c_str());
    }
    InsertMenuItemW(menu, position, TRUE, &info);
}

void InsertItems(ShellMenuState& state, HMENU menu, UINT position, const std::vector<ShellMenuItem>& items) {
    // The position advances per item, so a list inserted at 1 lands at 1, 2, 3… in its own order.
    for (const ShellMenuItem& item : items) InsertItem(state, menu, position++, item);
}

// Folds only A–Z, so a verb such as "Delete" compares equal to the entries of OwnVerbs; every
// other character stays as it is.
std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return text;
}

// Asks first for the Unicode verb, then for the ANSI one, and returns the first non-empty one in
// lower case. When both fail or are empty the result is empty, which matches no entry of OwnVerbs,
// so the command goes to the shell.
std::wstring CanonicalVerb(IContextMenu* menu, UINT_PTR command) {
    wchar_t wide[256] = {};
    if (SUCCEEDED(menu->GetCommandString(command, GCS_VERBW, nullptr, reinterpret_cast<char*>(wide), 256)) &&
        wide[0])
        return LowerAscii(wide);
    char narrow[256] = {};
    if (SUCCEEDED(menu->GetCommandString(command, GCS_VERBA, nullptr, narrow, 256)) && narrow[0]) {
        std::wstring verb;
        // Each byte passes through unsigned char so a byte above 127 is not sign-extended into a
        // negative wchar_t.
        for (const char* c = narrow; *c; ++c) verb += wchar_t(static_cast<unsigned char>(*c));
        return LowerAscii(verb);
    }
    return {};
}

} // namespace

// The command travels as an integer verb in both the narrow and the wide field. CMIC_MASK_PTINVOKE
// makes the handler use ptInvoke. The modifier flags report Ctrl as held at choosing and Shift as
// held at opening. A working directory is passed only for a real folder, not for an empty one or
// This PC.
void InvokeShellMenuCommand(const ShellVerbCall& call) {
    if (!call.menu) return;
    CMINVOKECOMMANDINFOEX invoke = {};
    invoke.cbSize = sizeof(invoke);
    invoke.fMask = CMIC_MASK_UNICODE | CMIC_MASK_PTINVOKE;
    if (call.controlHeld) invoke.fMask |= CMIC_MASK_CONTROL_DOWN;
    if (call.shiftAtOpening) invoke.fMask |= CMIC_MASK_SHIFT_DOWN;
    invoke.hwnd = call.owner;
    // call.command is already the offset from FirstShellCommandId: id 0x4005 arrives as 5, the
    // form InvokeCommand expects for items added from idCmdFirst.
    invoke.lpVerb = MAKEINTRESOURCEA(call.command);
    invoke.lpVerbW = MAKEINTRESOURCEW(call.command);
    const bool hasDirectory = !call.folder.empty() && call.folder != Zembra::Explorer::ThisPcLocation;
    invoke.lpDirectoryW = hasDirectory ? call.folder.c_str() : nullptr;
    invoke.nShow = SW_SHOWNORMAL;
    invoke.ptInvoke = call.screen;
    call.menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&invoke));
}

// Lets the shell fill the menu first, then places the program's items around the shell's part. For
// example, after the shell adds five items to an item menu, count is 5 and position is 1. Two
// program items then go to 1 and 2, leaving the shell's default verb at 0. Items marked placeAtEnd
// are appended after everything.
void BuildShellMenu(ShellMenuState& state, HMENU menu, HWND owner, const std::wstring& folder,
                    const std::vector<std::wstring>& items, const std::vector<ShellMenuItem>& appItems,
                    bool extended) {
    state.itemMenu = !items.empty();
    state.extended = extended;
    state.incomplete = false;
    if (state.itemMenu) {
        // The shell's verbs would act on the items it found and leave out the others without a
        // word: with any item missing only the program's own items are offered, and the menu says why.
        const ShellItemSet set(items);
        // Complete is false when any path failed to parse or none parsed; such a menu gets no
        // shell part at all.
        state.incomplete = !set.Complete();
        state.menu = state.incomplete ? nullptr : ItemShellMenu(menu, owner, set, extended);
    } else {
        state.menu = BackgroundShellMenu(menu, folder);
    }

    // Item menus keep the shell's default verb first.
    int count = GetMenuItemCount(menu);
    // GetMenuItemCount returns -1 on failure, and 0 when the shell added nothing; either way the
    // program's items start at 0.
    UINT position = state.itemMenu ? UINT(std::min(1, std::max(count, 0))) : 0;
    for (const ShellMenuItem& item : appItems)
        if (!item.placeAtEnd) InsertItem(state, menu, position++, item);
    for (const ShellMenuItem& item : appItems)
        if (item.placeAtEnd) InsertItem(state, menu, UINT(std::max(GetMenuItemCount(menu), 0)), item);
    if (state.incomplete) {
        ShellMenuItem notice;
        notice.text = Text(Str::ShellMenuIncomplete);
        notice.enabled = false;
        InsertItem(state, menu, 0, notice);
        // A default ShellMenuItem has command 0 and no text, so this inserts a separator under the
        // disabled notice at the top.
        InsertItem(state, menu, 1, ShellMenuItem{});
    }

    // IContextMenu3 is preferred because it also answers WM_MENUCHAR; IContextMenu2 is the
    // fallback. With neither, HandleShellMenuMessage forwards nothing.
    if (state.menu && FAILED(state.menu.As(state.menu3))) state.menu.As(state.menu2);
    // Only a background menu records its root. In an item menu rootMenu stays null, so the root's
    // WM_INITMENUPOPUP is forwarded to the shell as well.
    if (!state.itemMenu) state.rootMenu = menu;
}

// Id 0 means the menu was dismissed and gives an empty result. Ids below FirstShellCommandId are
// returned as the program's command. In an item menu, a shell verb listed in OwnVerbs is returned
// for the program to perform: "Delete" becomes "delete" and nothing runs. A background menu's
// "paste" is not intercepted, so it goes through the shell.
ShellMenuResult ResolveShellMenuCommand(ShellMenuState& state, ShellActions& actions, HWND owner, UINT id,
                                        Zembra::Widget::Point screen, const std::wstring& folder) {
    ShellMenuResult result;
    if (id == 0) return result;
    if (id < FirstShellCommandId) {
        result.command = int32_t(id);
        return result;
    }
    // An id past LastShellCommandId, or any shell id when no shell menu was built, yields an empty
    // result.
    if (id > LastShellCommandId || !state.menu) return result;
    ShellVerbCall call;
    call.menu = state.menu.Get();
    call.command = id - FirstShellCommandId;
    call.verb = CanonicalVerb(state.menu.Get(), call.command);
    if (state.itemMenu)
        for (const wchar_t* own : OwnVerbs)
            if (call.verb == own) {
                result.verb = call.verb;
                return result;
            }
    call.owner = owner;
    call.screen = ScreenPixel(screen);
    call.folder = folder;
    call.controlHeld = actions.KeyHeld(VK_CONTROL);
    // Ctrl is read when the choice is made; Shift is the state captured at opening, which already
    // decided whether the extended verbs were shown.
    call.shiftAtOpening = state.extended;
    actions.InvokeVerb(call);
    result.shellRan = true;
    return result;
}

// The submenu handles are only forgotten, not destroyed, because the root menu owns them. Clearing
// menu2 and menu3 turns HandleShellMenuMessage off.
void ReleaseShellMenu(ShellMenuState& state) {
    state.menu3 = nullptr;
    state.menu2 = nullptr;
    state.menu = nullptr;
    state.rootMenu = nullptr;
    state.appSubmenus.clear();
}

ShellMenuResult ShowShellContextMenu(ShellMenuState& state, ShellActions& actions, HWND owner,
                                     Zembra::Widget::Point screen, const std::wstring& folder,
                                     const std::vector<std::wstring>& items,
                                     const std::vector<ShellMenuItem>& appItems) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return {};
    // Shift held when the menu opens asks the shell for its extended verbs.
    const bool extended = actions.KeyHeld(VK_SHIFT);
    BuildShellMenu(state, menu, owner, folder, items, appItems, extended);
    // Without the foreground a tracked menu stays open when the user clicks elsewhere.
    SetForegroundWindow(owner);
    POINT at = ScreenPixel(screen);
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND; the result is 0 when the
    // menu is dismissed.
    UINT id = UINT(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, owner, nullptr));
    PostMessageW(owner, WM_NULL, 0, 0);
    // Menu messages stop with the tracking; the shell's menu itself is still needed to resolve the id.
    ComPtr<IContextMenu> shellMenu = state.menu;
    ReleaseShellMenu(state);
    state.menu = shellMenu;
    ShellMenuResult result = ResolveShellMenuCommand(state, actions, owner, id, screen, folder);
    // The shell menu is dropped once the id is resolved. DestroyMenu frees the root together with
    // every attached submenu.
    state.menu = nullptr;
    DestroyMenu(menu);
    return result;
}

// Returns false at once when neither IContextMenu2 nor IContextMenu3 is held, which is the case
// before building and after release. Only WM_INITMENUPOPUP for the shell's popups, WM_DRAWITEM,
// WM_MEASUREITEM and WM_MENUCHAR are forwarded.
bool HandleShellMenuMessage(ShellMenuState& state, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!state.menu2 && !state.menu3) return false;
    switch (message) {
    case WM_INITMENUPOPUP: {
        auto popup = reinterpret_cast<HMENU>(wParam);
        if (popup == state.rootMenu ||
            std::find(state.appSubmenus.begin(), state.appSubmenus.end(), popup) != state.appSubmenus.end())
            return false;
        break;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_MENUCHAR: break;
    default: return false;
    }
    if (state.menu3) {
        LRESULT answer = 0;
        if (FAILED(state.menu3->HandleMenuMsg2(message, wParam, lParam, &answer))) return false;
        result = answer;
        return true;
    }
    // IContextMenu2 cannot answer WM_MENUCHAR, so the window handles that message itself.
    if (message == WM_MENUCHAR) return false;
    if (FAILED(state.menu2->HandleMenuMsg(message, wParam, lParam))) return false;
    // The result is 0 for WM_INITMENUPOPUP and 1 for the drawing messages, the values a window
    // procedure returns when it has handled them.
    result = message == WM_INITMENUPOPUP ? 0 : 1;
    return true;
}

} // namespace App::Shell
