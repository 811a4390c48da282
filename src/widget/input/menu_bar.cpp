/*
 * Implements a row of menu buttons, each opening a MenuSession over the bar's window, together
 * with Alt and F10 keyboard mode. Two key routes on the host drive it. The attach route, put in
 * place when the bar is attached, watches for Alt taps and F10. The keyboard route exists only
 * while a button is hot and handles arrows, Enter and access keys. Opening a menu drops the
 * keyboard route and creates a session whose callbacks switch menus or close. Every callback
 * checks the bar's alive guard, so a route or session that outlives the bar does nothing.
 */
#include "widget/input/menu_bar.h"

#include "widget/core/host.h"
#include "widget/core/theme.h"
#include "widget/core/window.h"
#include "widget/graphics/access_key_text.h"
#include "widget/graphics/canvas.h"
#include "widget/input/menu_session.h"

#include <algorithm>
#include <cmath>

namespace Zembra::Widget::Input {

namespace {

constexpr float ButtonPadding = 24;

// Virtual-key codes for letters and digits equal their uppercase ASCII characters, so they compare
// directly with access-key characters.
bool IsAccessKeyCode(uint32_t key) {
    return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
}

bool IsShiftOrCtrl(uint32_t key) {
    return key == VK_SHIFT || key == VK_CONTROL || (key >= VK_LSHIFT && key <= VK_RCONTROL);
}

} // namespace

// ---- MenuBarButton ----

MenuBarButton::MenuBarButton(MenuBar* bar, int32_t index, const std::wstring& title)
    : bar_(bar), index_(index) {
    // title_ holds the parsed title; the access key and the underline index come from the same
    // parse.
    AccessKeyText parsed = ParseAccessKeyText(title);
    title_ = parsed.text;
    accessKey_ = parsed.accessKey;
    underline_ = parsed.accessKeyIndex;
    SetTabStop(false);
}

void MenuBarButton::InvalidateText() {
    layoutValid_ = false;
    InvalidateLayout();
}

void MenuBarButton::EnsureText() {
    if (layoutValid_) return;
    layoutValid_ = true;
    FontSpec font;
    font.size = GetTheme().bodyTextSize;
    layout_ = TextLayout::Create(title_, font, {Infinity, Infinity}, {});
}

// Opens as a pointer would, not in keyboard mode.
bool MenuBarButton::Invoke() {
    bar_->OpenMenu(index_, false);
    return true;
}

void MenuBarButton::OnAccessKey() {
    bar_->OpenMenu(index_, true);
}

bool MenuBarButton::OnPointerDown(const PointerEvent& e) {
    if (e.button != 1) return false;
    // Pressing the button whose menu is open closes it; pressing any other button opens that one's
    // menu.
    if (bar_->openIndex_ == index_)
        bar_->CloseSession();
    else
        bar_->OpenMenu(index_, false);
    // Not handled: the window must not take the pointer from the menu that just opened.
    return false;
}

Size MenuBarButton::OnMeasure(Size) {
    EnsureText();
    return {std::ceil(layout_.Size().width) + ButtonPadding, GetTheme().controlHeight};
}

void MenuBarButton::OnPaint(Canvas& canvas) {
    EnsureText();
    const Theme& theme = GetTheme();
    const float width = Bounds().width, height = Bounds().height;
    const bool open = bar_->openIndex_ == index_;
    const bool keyboardHot = bar_->hot_ == index_;
    const Rect plate = {2, 3, width - 4, height - 6};
    if (open || keyboardHot || IsHovered())
        canvas.FillRoundedRect(plate, theme.cornerRadius,
                               open ? theme.subtleFillPressed : theme.subtleFillHover);
    if (layout_) {
        Host* host = GetHost();
        // Underlines show while the host shows access keys, while any button is hot, or on the
        // open button.
        const bool underline = (host && host->AccessKeysShown()) || bar_->hot_ >= 0 || open;
        if (underline_ >= 0) layout_.SetUnderline(uint32_t(underline_), 1, underline);
        Size text = layout_.Size();
        canvas.DrawTextLayout(layout_,
                              {std::floor((width - text.width) / 2), std::floor((height - text.height) / 2)},
                              theme.textPrimary);
    }
    // The hot button gets an outline only while its own menu is not open.
    if (keyboardHot && !open) canvas.StrokeRoundedRect(plate, theme.cornerRadius, theme.focusStrokeOuter, 1);
}

// ---- MenuBar ----

MenuBar::MenuBar() {
    SetTabStop(false);
}

MenuBar::~MenuBar() {
    // The guard ends first, so any callback run during teardown finds the bar dead.
    alive_.End();
    DropSession();
}

void MenuBar::DropSession() {
    if (!session_) return;
    // session_ is emptied and every callback cleared before Close, so closing cannot call back
    // into the bar being destroyed.
    std::shared_ptr<MenuSession> session = std::move(session_);
    session->onClosed = nullptr;
    session->onNavigate = nullptr;
    session->onPointerOverOwner = nullptr;
    session->onClickOutside = nullptr;
    session->handler = nullptr;
    session->Close();
}

void MenuBar::SetMenus(std::vector<MenuBarEntry> menus) {
    // Closed first because an open session points into menus_, which is replaced next.
    CloseSession();
    menus_ = std::move(menus);
    EndKeyboardMode();
    ClearChildren();
    for (size_t i = 0; i < menus_.size(); ++i)
        AddChild(std::make_unique<MenuBarButton>(this, int32_t(i), menus_[i].title));
    InvalidateLayout();
}

Window* MenuBar::TargetWindow() const {
    // An attached window counts only while its guard reports it alive; otherwise the host's own
    // window is used, if the host is one.
    if (window_ && windowAlive_.Alive()) return window_;
    Host* host = GetHost();
    return host ? host->AsWindow() : nullptr;
}

Host* MenuBar::RouteHost() const {
    if (Window* window = TargetWindow()) return window;
    return GetHost();
}

void MenuBar::Attach(Window& window) {
    if (window_ != &window) {
        // Routes installed on another window are dropped so they can be installed on this one;
        // attaching to the same window again keeps them.
        attachRoute_.reset();
        keyboardRoute_.reset();
    }
    window_ = &window;
    windowAlive_ = window.Guard();
    // A window set explicitly survives detaching; OnDetached forgets only a window taken from the
    // host.
    windowFromHost_ = false;
    InstallAttachRoute();
}

void MenuBar::OnAttached() {
    if (!window_) {
        if (Window* window = GetHost()->AsWindow()) {
            window_ = window;
            windowAlive_ = window->Guard();
            windowFromHost_ = true;
        }
    }
    InstallAttachRoute();
}

void MenuBar::OnDetached() {
    CloseSession();
    attachRoute_.reset();
    keyboardRoute_.reset();
    hot_ = -1;
    if (windowFromHost_) {
        window_ = nullptr;
        windowAlive_ = {};
        windowFromHost_ = false;
    }
}

void MenuBar::InstallAttachRoute() {
    Host* host = RouteHost();
    // At most one attach route exists; the call does nothing while one is installed.
    if (!host || attachRoute_) return;
    const AliveGuard alive = alive_.Guard();
    RouteHandlers handlers;
    handlers.keyDown = [this, alive](const KeyEvent& e) { return alive.Alive() && OnAttachKeyDown(e); };
    handlers.keyUp = [this, alive](const KeyEvent& e) { return alive.Alive() && OnAttachKeyUp(e); };
    attachRoute_ = std::make_unique<KeyRoute>(*host, std::move(handlers));
}

// ---- Keyboard mode ----

void MenuBar::ActivateFromKeyboard() {
    // Does nothing without menus or when a button is already hot; keyboard mode starts on the
    // first button.
    if (menus_.empty() || hot_ >= 0) return;
    hot_ = 0;
    RepaintButtons();
    Host* host = RouteHost();
    if (!host || keyboardRoute_) return;
    const AliveGuard alive = alive_.Guard();
    RouteHandlers handlers;
    handlers.keyDown = [this, alive](const KeyEvent& e) {
        return alive.Alive() && OnKeyboardModeKeyDown(e);
    };
    // Typing in keyboard mode goes nowhere: the key that would have made the character already
    // decided what happens.
    auto swallow = [this, alive] { return alive.Alive() && hot_ >= 0 && openIndex_ < 0; };
    // Characters and IME input are swallowed only while a button is hot and no menu is open.
    handlers.character = [swallow](const CharEvent&) { return swallow(); };
    handlers.ime = [swallow](const ImeEvent&) { return swallow(); };
    keyboardRoute_ = std::make_unique<KeyRoute>(*host, std::move(handlers));
}

void MenuBar::EndKeyboardMode() {
    keyboardRoute_.reset();
    hot_ = -1;
    RepaintButtons();
}

void MenuBar::ToggleKeyboardMode() {
    if (hot_ >= 0)
        EndKeyboardMode();
    else
        ActivateFromKeyboard();
}

bool MenuBar::OnAttachKeyDown(const KeyEvent& e) {
    if (e.key == VK_MENU) {
        // AltGr arrives as Ctrl+Alt and types a character: an Alt that comes with Ctrl is no tap.
        if (e.modifiers & Modifiers::Ctrl) {
            altDown_ = false;
        } else if (!e.repeat) {
            altDown_ = true;
            altCombo_ = false;
        }
        // Alt itself is never consumed.
        return false;
    }
    // Shift and Ctrl do not spoil an Alt tap; any other key does.
    if (!IsShiftOrCtrl(e.key)) altCombo_ = true;
    if (e.key == VK_F10 && e.modifiers == 0) {
        ToggleKeyboardMode();
        return true;
    }
    return false;
}

bool MenuBar::OnAttachKeyUp(const KeyEvent& e) {
    if (e.key != VK_MENU || !altDown_) return false;
    altDown_ = false;
    // Toggles only if nothing came between press and release: Alt down then up toggles; Alt down,
    // F, Alt up does not.
    if (!altCombo_ && !(e.modifiers & Modifiers::Ctrl)) ToggleKeyboardMode();
    return false;
}

bool MenuBar::OnKeyboardModeKeyDown(const KeyEvent& e) {
    if (hot_ < 0 || openIndex_ >= 0) return false;
    const int32_t count = int32_t(menus_.size());
    switch (e.key) {
    case VK_RETURN:
    case VK_SPACE:
    case VK_UP:
    case VK_DOWN:
        OpenMenu(hot_, true);
        return true;
    case VK_MENU:
    case VK_ESCAPE:
    case VK_F10:
        EndKeyboardMode();
        return true;
    case VK_LEFT:
    case VK_RIGHT:
        // Wraps around: with 3 menus, Left from 0 gives (0 - 1 + 3) % 3 = 2.
        hot_ = (hot_ + (e.key == VK_RIGHT ? 1 : -1) + count) % count;
        RepaintButtons();
        return true;
    default:
        break;
    }
    // Shift and Ctrl pass through without ending keyboard mode.
    if (IsShiftOrCtrl(e.key)) return false;
    if (IsAccessKeyCode(e.key)) {
        for (const auto& child : Children()) {
            auto* button = static_cast<MenuBarButton*>(child.get());
            if (button->AccessKey() == wchar_t(e.key)) {
                OpenMenu(button->Index(), true);
                return true;
            }
        }
    }
    // Any other key ends keyboard mode and is not consumed, so it still reaches its usual target.
    EndKeyboardMode();
    return false;
}

// ---- Menus ----

void MenuBar::CloseSession() {
    // The local copy keeps the session alive while Close runs its callbacks.
    if (std::shared_ptr<MenuSession> session = session_) session->Close();
}

void MenuBar::OpenMenu(int32_t index, bool fromKeyboard) {
    Window* window = TargetWindow();
    // The index must be valid for menus_ and for the buttons, because the button's bounds anchor
    // the popup.
    if (!window || index < 0 || size_t(index) >= menus_.size() || size_t(index) >= Children().size()) return;
    // Closed before openIndex_ is set, because the old session's onClosed sets openIndex_ and hot_
    // back to -1.
    CloseSession();
    openIndex_ = index;
    openedByKeyboard_ = fromKeyboard;
    keyboardRoute_.reset();
    const AliveGuard alive = alive_.Guard();
    auto handler = [this, alive](const MenuItem& item) {
        if (!alive.Alive() || !onInvoke) return;
        // Copied before the call, so the handler may replace onInvoke while it runs.
        auto invoke = onInvoke;
        invoke(item);
    };
    auto session = std::make_shared<MenuSession>(*window, &menus_[size_t(index)].items, handler, submenuDelay,
                                                 alive_.Guard());
    session->onClosed = [this, alive] {
        if (!alive.Alive()) return;
        openIndex_ = -1;
        hot_ = -1;
        keyboardRoute_.reset();
        RepaintButtons();
    };
    session->onNavigate = [this, alive](int32_t direction) {
        if (!alive.Alive() || menus_.empty()) return false;
        const int32_t count = int32_t(menus_.size());
        // The double modulo handles negative steps: with 4 menus, from 0 with direction -1 it
        // gives ((-1 % 4) + 4) % 4 = 3.
        OpenMenu(((openIndex_ + direction) % count + count) % count, true);
        return true;
    };
    session->onPointerOverOwner = [this, alive](int32_t x, int32_t y) {
        if (!alive.Alive()) return;
        int32_t over = ButtonAt(x, y);
        if (over >= 0 && over != openIndex_) OpenMenu(over, false);
    };
    session->onClickOutside = [this, alive](int32_t x, int32_t y) {
        if (!alive.Alive()) return false;
        int32_t over = ButtonAt(x, y);
        // A click outside every button is left to the session; true reports that the bar handled
        // it.
        if (over < 0) return false;
        if (over == openIndex_)
            CloseSession();
        else
            OpenMenu(over, false);
        return true;
    };
    session_ = session;
    Rect r = Children()[size_t(index)]->ScreenBounds();
    RECT anchor = {LONG(std::lround(r.x)), LONG(std::lround(r.y)), LONG(std::lround(r.x + r.width)),
                   LONG(std::lround(r.y + r.height))};
    session->Open(anchor, fromKeyboard);
    RepaintButtons();
}

int32_t MenuBar::ButtonAt(int32_t x, int32_t y) const {
    for (const auto& child : Children()) {
        Rect r = child->ScreenBounds();
        // Half-open test, so a point on a button's right edge belongs to the next button.
        if (float(x) >= r.x && float(x) < r.x + r.width && float(y) >= r.y && float(y) < r.y + r.height)
            return static_cast<MenuBarButton*>(child.get())->Index();
    }
    return -1;
}

void MenuBar::RepaintButtons() {
    Invalidate();
}

// ---- Layout ----

Size MenuBar::OnMeasure(Size available) {
    float width = 0, height = GetTheme().controlHeight;
    for (const auto& child : Children()) {
        // Buttons are measured at their natural width; the bar is as wide as their total and at
        // least the theme's control height.
        Size d = child->Measure({Infinity, available.height});
        width += d.width;
        height = std::max(height, d.height);
    }
    return {width, height};
}

void MenuBar::OnArrange(Size finalSize) {
    float x = 0;
    for (const auto& child : Children()) {
        float w = child->DesiredSize().width;
        // Left to right at their desired widths and at the bar's full height; any width left over
        // stays empty.
        child->Arrange({x, 0, w, finalSize.height});
        x += w;
    }
}

} // namespace Zembra::Widget::Input
