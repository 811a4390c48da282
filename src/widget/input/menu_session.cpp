/*
 * Runs an open cascading menu as a stack of levels, each a popup window showing a MenuPanel over
 * one items vector. Open builds level 0, takes the mouse capture on it and routes the owner
 * window's keys to OnKeyDown. OpenSubmenu and HotChanged push deeper levels, and TruncateFrom pops
 * them, handing their windows to Retire for destruction on a later loop turn. Pointer and wheel
 * input arrive in screen pixels and are turned into DIP events for the level under the point.
 * Close removes key routing, capture and every level before onClosed runs, and timers and handlers
 * hold only weak references, so the session must be owned by a shared_ptr.
 */
#include "widget/input/menu_session.h"

#include "widget/core/application.h"
#include "widget/core/window.h"
#include "widget/input/menu_panel.h"
#include "widget/input/place_popup.h"

#include <cmath>

namespace Zembra::Widget::Input {

namespace {

// Virtual-key codes for letters and digits equal their uppercase ASCII values, so this range test
// selects the keys that can match an access key.
bool IsAccessKeyCode(uint32_t key) {
    return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
}

// The left and right variants lie in one range: VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL.
bool IsShiftOrCtrl(uint32_t key) {
    return key == VK_SHIFT || key == VK_CONTROL || (key >= VK_LSHIFT && key <= VK_RCONTROL);
}

} // namespace

MenuSession::MenuSession(Window& window, std::vector<MenuItem>* rootItems,
                         std::function<void(const MenuItem&)> handler, double submenuDelay,
                         AliveGuard ownerAlive)
    : handler(std::move(handler)), submenuDelay(submenuDelay), window_(&window), windowAlive_(window.Guard()),
      rootItems_(rootItems), ownerAlive_(std::move(ownerAlive)) {}

MenuSession::~MenuSession() {
    // An owner that drops an open session closes it the one way every close goes, silently: no
    // callback runs, and the levels' windows, which may be dispatching a message right now, are
    // destroyed later.
    Close();
}

// Null once the window's guard reports it gone, so each use of the owner checks for null instead
// of touching a destroyed window.
Window* MenuSession::OwnerWindow() const {
    return windowAlive_.Alive() ? window_ : nullptr;
}

MenuPopup* MenuSession::PopupAt(size_t level) const {
    return level < levels_.size() ? levels_[level].popup.get() : nullptr;
}

MenuPanel* MenuSession::PanelAt(size_t level) const {
    // The popup is dereferenced without a check because OpenLevel pushes a level only after its
    // popup was created.
    return level < levels_.size() ? levels_[level].popup->Panel() : nullptr;
}

// ---- Opening ----

void MenuSession::Open(const RECT& anchor, bool fromKeyboard) {
    // A second Open on an open session is ignored; without a shared owner weak_from_this is
    // expired and the session never opens, since its timers and key handlers could not reach it.
    if (!levels_.empty() || weak_from_this().expired()) return;
    Window* window = OwnerWindow();
    if (!window || !window->Handle() || !rootItems_) return;
    // Read by each later OpenLevel, so submenus show access keys the same way as the first level.
    showAccessKeys_ = fromKeyboard;
    if (!OpenLevel(rootItems_, anchor, false, -1, fromKeyboard)) return;
    // Capture on the first level sends pointer input anywhere on screen through it; CaptureChanged
    // closes the session when another window takes it.
    SetCapture(levels_[0].popup->Handle());
    std::weak_ptr<MenuSession> weak = weak_from_this();
    RouteHandlers handlers;
    // Once the session is gone the handler returns false and the key passes on to the window.
    handlers.keyDown = [weak](const KeyEvent& e) {
        std::shared_ptr<MenuSession> self = weak.lock();
        return self && self->OnKeyDown(e);
    };
    // Nothing typed while a menu is open reaches the window.
    handlers.keyUp = [](const KeyEvent&) { return true; };
    handlers.character = [](const CharEvent&) { return true; };
    handlers.ime = [](const ImeEvent&) { return true; };
    // The route lasts as long as keyRoute_; Close resets it first.
    keyRoute_ = std::make_unique<KeyRoute>(*window, std::move(handlers));
}

// Creates the popup for the next level, sizes it to the panel's measured content, places it and
// pushes it; on a vanished owner or failed creation it returns false and pushes nothing.
bool MenuSession::OpenLevel(std::vector<MenuItem>* items, const RECT& anchor, bool beside,
                            int32_t parentIndex, bool fromKeyboard) {
    Window* window = OwnerWindow();
    if (!window || !window->Handle()) return false;
    // The new level's index, taken before the push at the end.
    const int32_t level = int32_t(levels_.size());
    auto popup = std::make_unique<MenuPopup>(weak_from_this(), level, parentIndex, items);
    WindowOptions options;
    options.owner = window->Handle();
    options.width = 160;
    options.height = 8;
    options.backdrop = false;
    options.followSystemTheme = false;
    if (!popup->Create(options)) return false;
    popup->SetTheme(window->Theme());
    popup->SetDpi(window->Dpi());
    MenuPanel* panel =
        popup->SetRoot(std::make_unique<MenuPanel>(items, weak_from_this(), level, showAccessKeys_));

    // DIPs to pixels: at 144 dpi the scale is 1.5, so a panel measuring 200 by 301 DIPs needs 300
    // by 452 pixels (451.5 rounded up).
    const float scale = popup->Dpi() / 96.0f;
    Size desired = panel->Measure({Infinity, Infinity});
    SIZE size = {LONG(std::ceil(desired.width * scale)), LONG(std::ceil(desired.height * scale))};
    RECT work = {};
    const bool hasWork = WorkAreaNear(anchor, &work);
    // A list taller than the screen gets the screen's height and scrolls.
    if (hasWork && size.cy > work.bottom - work.top) {
        size.cy = work.bottom - work.top;
        // Back in DIPs and rounded down so the panel never exceeds the pixel height: a 1040-pixel
        // work area at scale 1.5 allows 693 DIPs.
        panel->SetMaxSize(Infinity, std::floor(float(size.cy) / scale));
    }
    POINT at = PlacePopupInWorkArea(anchor, size, beside, hasWork ? &work : nullptr);
    // From the keyboard the first selectable row starts hot, so arrows and Enter act at once.
    if (fromKeyboard && items) panel->SetHot(FirstSelectable(*items), true);
    popup->ShowAt(window->Handle(), at.x, at.y, Infinity);
    // Laid out now, not at the first paint: keys and the pointer may reach its rows before that.
    popup->UpdateLayout();
    levels_.push_back({items, std::move(popup), parentIndex});
    return true;
}

// Opens the submenu of row index at level, first closing deeper levels that belong to another row.
void MenuSession::OpenSubmenu(int32_t level, int32_t index, bool fromKeyboard) {
    if (level < 0 || size_t(level) >= levels_.size()) return;
    std::vector<MenuItem>* items = levels_[size_t(level)].items;
    if (!items || index < 0 || size_t(index) >= items->size()) return;
    MenuItem& item = (*items)[size_t(index)];
    if (item.kind != MenuItemKind::Submenu || !item.Selectable()) return;
    MenuPanel* panel = PanelAt(size_t(level));
    panel->SetHot(index, fromKeyboard);
    if (size_t(level) + 1 < levels_.size()) {
        // This row's submenu is already open: it is not rebuilt, and from the keyboard its first
        // selectable row becomes hot.
        if (levels_[size_t(level) + 1].parentIndex == index) {
            if (fromKeyboard) PanelAt(size_t(level) + 1)->SetHot(FirstSelectable(item.children), true);
            return;
        }
        TruncateFrom(size_t(level) + 1);
    }
    // The submenu's first row lines up with the parent row and overlaps the parent by 2 DIPs.
    MenuPopup& parent = *levels_[size_t(level)].popup;
    const float scale = parent.Dpi() / 96.0f;
    RECT window = {};
    GetWindowRect(parent.Handle(), &window);
    RECT anchor = window;
    // A row at y 28 DIPs at scale 1.25 puts the anchor (28 - 4) * 1.25 = 30 pixels below the
    // parent's top; the 2-DIP overlap becomes lround(2.5) = 3 pixels.
    anchor.top = window.top + LONG(std::lround((panel->RowRect(index).y - 4) * scale));
    // One pixel tall: beside placement aligns the submenu's top with anchor.top.
    anchor.bottom = anchor.top + 1;
    anchor.right = window.right - LONG(std::lround(2 * scale));
    // If the submenu does not fit on the right, placement flips it to end at anchor.left, which is
    // the parent window's left edge.
    OpenLevel(&item.children, anchor, true, index, fromKeyboard);
}

// ---- Hot items and submenus ----

void MenuSession::KillPendingSubmenu() {
    // The timer is stopped only while its level still exists; the fields are reset either way.
    if (pendingSubmenu_.timer && pendingSubmenu_.level >= 0 && size_t(pendingSubmenu_.level) < levels_.size())
        levels_[size_t(pendingSubmenu_.level)].popup->KillTimer(pendingSubmenu_.timer);
    pendingSubmenu_.level = -1;
    pendingSubmenu_.timer = 0;
}

// Moves a level's hot row, closes a deeper submenu hanging off another row and, when the pointer
// lands on a submenu row at the deepest level, opens it at once or after submenuDelay.
void MenuSession::HotChanged(int32_t level, int32_t index, bool fromPointer) {
    if (level < 0 || size_t(level) >= levels_.size()) return;
    MenuPanel* panel = PanelAt(size_t(level));
    panel->SetHot(index, !fromPointer);
    if (size_t(level) + 1 < levels_.size() && levels_[size_t(level) + 1].parentIndex != index)
        TruncateFrom(size_t(level) + 1);
    // Any earlier pending open is dropped, so only the row the pointer rests on last can open.
    KillPendingSubmenu();
    std::vector<MenuItem>* items = levels_[size_t(level)].items;
    if (!fromPointer || !items || index < 0 || size_t(index) >= items->size()) return;
    const MenuItem& item = (*items)[size_t(index)];
    // When the submenu already open belongs to this row it stays and nothing is scheduled.
    if (item.kind != MenuItemKind::Submenu || !item.Selectable() || size_t(level) + 1 != levels_.size())
        return;
    if (submenuDelay <= 0) {
        OpenSubmenu(level, index, false);
        return;
    }
    std::weak_ptr<MenuSession> weak = weak_from_this();
    pendingSubmenu_.level = level;
    pendingSubmenu_.timer = panel->SetTimer(
        submenuDelay,
        [weak, level, index] {
            std::shared_ptr<MenuSession> self = weak.lock();
            if (!self) return;
            // Cleared first so a later KillPendingSubmenu finds nothing to stop.
            self->pendingSubmenu_ = {};
            if (size_t(level) + 1 != self->levels_.size() || self->PanelAt(size_t(level))->Hot() != index)
                return;
            self->OpenSubmenu(level, index, false);
        },
        false);
}

void MenuSession::PanelScrolled(int32_t level) {
    // Scrolling moves the row a submenu is anchored to, so that submenu and all deeper levels
    // close.
    if (level >= 0 && size_t(level) + 1 < levels_.size()) TruncateFrom(size_t(level) + 1);
}

// ---- Closing ----

void MenuSession::TruncateFrom(size_t level) {
    // A pending open at level L would create level L + 1, so truncating from 2 cancels one pending
    // at level 1 or deeper; this runs before the early return, so truncating at levels_.size()
    // still cancels one on the deepest level.
    if (pendingSubmenu_.level >= 0 && size_t(pendingSubmenu_.level) + 1 >= level) KillPendingSubmenu();
    if (level >= levels_.size()) return;
    std::vector<Level> removed;
    for (size_t i = level; i < levels_.size(); ++i)
        removed.push_back(std::move(levels_[i]));
    // The levels leave levels_ before their windows are dismissed, so the session no longer lists
    // them meanwhile.
    levels_.resize(level);
    for (Level& l : removed)
        l.popup->Dismiss();
    Retire(std::move(removed));
}

void MenuSession::Retire(std::vector<Level>&& retired) {
    // The close may run inside one of these windows' own procedures: they are destroyed on a later
    // turn of the loop, and meanwhile reach neither this session nor the items.
    auto holder = std::make_shared<std::vector<Level>>(std::move(retired));
    for (Level& level : *holder)
        level.popup->Detach();
    // The posted task holds the only owner of the retired levels; clearing it destroys their
    // popups.
    Application::Post([holder] { holder->clear(); });
}

void MenuSession::Close() {
    // closing_ blocks re-entry: releasing capture below reaches CaptureChanged, which would call
    // Close again.
    if (levels_.empty() || closing_) return;
    // Kept alive until the end. Without a self-reference the session is being destroyed (its owner
    // dropped it open): it closes all the same and tells no one, since nobody holds it any more.
    std::shared_ptr<MenuSession> self = weak_from_this().lock();
    closing_ = true;
    keyRoute_.reset();
    // Capture is released only if level 0 still holds it.
    if (HWND first = levels_[0].popup->Handle(); first && GetCapture() == first) ReleaseCapture();
    TruncateFrom(0);
    // Reset so a release after the next Open is not taken as ending a press from this one.
    leftPressed_ = false;
    closing_ = false;
    if (!self) return;
    // Copied first so the callback may replace onClosed; self keeps the session alive while it
    // runs.
    if (auto callback = onClosed) callback();
}

// A submenu row opens its submenu; any other selectable row applies its choice, closes the menu
// and posts the action and handler.
void MenuSession::Invoke(int32_t level, int32_t index) {
    if (level < 0 || size_t(level) >= levels_.size()) return;
    std::vector<MenuItem>* items = levels_[size_t(level)].items;
    if (!items || index < 0 || size_t(index) >= items->size() || !(*items)[size_t(index)].Selectable())
        return;
    if ((*items)[size_t(index)].kind == MenuItemKind::Submenu) {
        OpenSubmenu(level, index, false);
        return;
    }
    std::shared_ptr<MenuSession> self = weak_from_this().lock();
    if (!self) return;
    // Applied before the copy below, so chosen carries the updated check or radio state.
    ApplyChoice(*items, index);
    // The handler runs after the menu's windows are gone, from the UI loop, and only while the
    // owner lives: by then a text box may have been destroyed together with its menu.
    auto run = [alive = ownerAlive_, handler = handler, chosen = (*items)[size_t(index)]] {
        if (!alive.Alive()) return;
        if (chosen.action) chosen.action();
        // Checked again: the item's action may have destroyed the owner.
        if (!alive.Alive()) return;
        if (handler) handler(chosen);
    };
    // Closing before posting means onClosed runs before the action and handler.
    Close();
    Application::Post(std::move(run));
}

// ---- Keys ----

bool MenuSession::OnKeyDown(const KeyEvent& e) {
    // Shift and Ctrl alone are not consumed; every other key is, even with no level open.
    if (IsShiftOrCtrl(e.key)) return false;
    if (levels_.empty()) return true;
    // Keys act on the deepest level only.
    const int32_t current = int32_t(levels_.size()) - 1;
    MenuPanel* panel = PanelAt(size_t(current));
    std::vector<MenuItem>* items = levels_.back().items;
    if (!items) return true;
    const int32_t hot = panel->Hot();
    const bool hotIsSubmenu = hot >= 0 && size_t(hot) < items->size() &&
                              (*items)[size_t(hot)].kind == MenuItemKind::Submenu &&
                              (*items)[size_t(hot)].Selectable();
    switch (e.key) {
    case VK_RETURN:
    case VK_SPACE:
        if (hotIsSubmenu)
            OpenSubmenu(current, hot, true);
        else if (hot >= 0)
            Invoke(current, hot);
        return true;
    // Escape closes only the deepest submenu; at the first level it closes the menu.
    case VK_ESCAPE:
        if (current > 0)
            TruncateFrom(size_t(current));
        else
            Close();
        return true;
    case VK_TAB:
    case VK_MENU:
    case VK_F10:
        Close();
        return true;
    case VK_HOME:
        HotChanged(current, FirstSelectable(*items), false);
        return true;
    case VK_END:
        HotChanged(current, LastSelectable(*items), false);
        return true;
    case VK_UP:
    case VK_DOWN:
        HotChanged(current, StepSelectable(*items, hot, e.key == VK_DOWN ? 1 : -1), false);
        return true;
    // Left closes the deepest submenu, or at the first level asks the owner for the previous menu;
    // navigate's result is not used.
    case VK_LEFT:
        if (current > 0)
            TruncateFrom(size_t(current));
        else if (auto navigate = onNavigate)
            navigate(-1);
        return true;
    // Right enters a hot submenu, or at the first level asks for the next menu; inside a submenu
    // with no submenu hot it does nothing.
    case VK_RIGHT:
        if (hotIsSubmenu)
            OpenSubmenu(current, hot, true);
        else if (current == 0)
            if (auto navigate = onNavigate) navigate(1);
        return true;
    default:
        break;
    }
    // Ctrl combinations are skipped; several rows sharing the key only move the hot row, while a
    // unique match acts at once.
    if (IsAccessKeyCode(e.key) && !(e.modifiers & Modifiers::Ctrl)) {
        AccessKeyMatch match = MatchAccessKey(*items, wchar_t(e.key), hot);
        if (match.index < 0) return true;
        if (!match.unique)
            HotChanged(current, match.index, false);
        else if ((*items)[size_t(match.index)].kind == MenuItemKind::Submenu)
            OpenSubmenu(current, match.index, true);
        else
            Invoke(current, match.index);
    }
    return true;
}

// ---- Mouse ----

int32_t MenuSession::LevelAt(POINT screen) const {
    // Searched from the deepest level: where a submenu overlaps its parent, the point belongs to
    // the submenu.
    for (int32_t i = int32_t(levels_.size()) - 1; i >= 0; --i) {
        RECT r = {};
        HWND hwnd = levels_[size_t(i)].popup->Handle();
        if (hwnd && GetWindowRect(hwnd, &r) && PtInRect(&r, screen)) return i;
    }
    return -1;
}

void MenuSession::RouteMouse(UINT message, POINT screen) {
    // The strong reference keeps the session alive while a press or release closes it.
    std::shared_ptr<MenuSession> self = weak_from_this().lock();
    if (!self || levels_.empty()) return;
    // Double clicks count as presses, so any button pressed outside every level closes the menu
    // unless onClickOutside returns true.
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                       message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
                       message == WM_MBUTTONDBLCLK;
    const int32_t level = LevelAt(screen);
    if (level < 0) {
        if (message == WM_MOUSEMOVE) {
            if (auto over = onPointerOverOwner) over(screen.x, screen.y);
        } else if (press) {
            auto outside = onClickOutside;
            if (!(outside && outside(screen.x, screen.y))) Close();
        }
        return;
    }
    MenuPopup& popup = *levels_[size_t(level)].popup;
    POINT client = screen;
    ScreenToClient(popup.Handle(), &client);
    const float scale = popup.Dpi() / 96.0f;
    PointerEvent e;
    // Client pixels to DIPs: at scale 1.5 a point 90 pixels from the left is at 60 DIPs.
    e.position = {float(client.x) / scale, float(client.y) / scale};
    // Rows must be laid out before the event is hit-tested.
    if (popup.LayoutDirty()) popup.UpdateLayout();
    switch (message) {
    case WM_MOUSEMOVE:
        popup.PointerMove(e);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        leftPressed_ = true;
        e.button = 1;
        e.clickCount = message == WM_LBUTTONDBLCLK ? 2 : 1;
        popup.PointerDown(e);
        break;
    case WM_LBUTTONUP:
        // A left release with no left press routed here since the last Close, such as the end of a
        // click begun before opening, is ignored.
        if (!leftPressed_) break;
        leftPressed_ = false;
        e.button = 1;
        popup.PointerUp(e);
        break;
    default:
        break;
    }
}

void MenuSession::RouteWheel(POINT screen, float notches) {
    if (levels_.empty()) return;
    int32_t level = LevelAt(screen);
    // A wheel outside every level scrolls the deepest level.
    if (level < 0) level = int32_t(levels_.size()) - 1;
    MenuPopup& popup = *levels_[size_t(level)].popup;
    POINT client = screen;
    ScreenToClient(popup.Handle(), &client);
    const float scale = popup.Dpi() / 96.0f;
    WheelEvent e;
    e.position = {float(client.x) / scale, float(client.y) / scale};
    e.deltaY = notches;
    // Fractional notch counts are marked precise: 0.25 is, -2 is not.
    e.precise = std::fabs(notches) < 1;
    if (popup.LayoutDirty()) popup.UpdateLayout();
    popup.PointerWheel(e);
}

void MenuSession::CaptureChanged(MenuPopup& popup, HWND newCapture) {
    // Only level 0 holds the capture; the menu closes when capture moves to a window other than
    // that popup, unless a close is already running.
    if (closing_ || levels_.empty() || levels_[0].popup.get() != &popup || newCapture == popup.Handle())
        return;
    Close();
}

} // namespace Zembra::Widget::Input
