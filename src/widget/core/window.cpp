/*
 * Wraps one Win32 window around the widget Host: Create registers a class, builds styles from
 * WindowOptions, sets up render resources and theme, and Procedure routes each message to the
 * object stored in the window's user data. Dispatch hands messages in turn to lifetime, theme,
 * keyboard and pointer handlers, which turn them into widget events in DIPs, while painting goes
 * through resources_ and can be held back for a while. The object and the window may die in either
 * order: the destructor detaches the user data before destroying the window, and WM_NCDESTROY
 * clears hwnd_ when the system destroys it first. Several handlers keep an AliveGuard or a copied
 * handle because widget callbacks may delete this object in the middle of a message.
 */
#include "widget/core/window.h"

#include "widget/access/events.h"
#include "widget/access/provider.h"
#include "widget/access/runtime.h"
#include "widget/core/application.h"
#include "widget/core/kit.h"
#include "widget/core/placement_coordinates.h"
#include "widget/core/widget.h"

#include <dwmapi.h>
#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace Zembra::Widget {

namespace {

// Attribute ids passed to DwmSetWindowAttribute by ApplyDwmAttributes; the second dark-title-bar
// id is only tried when the first call fails.
constexpr DWORD DarkTitleBar = 20, DarkTitleBarBefore20H1 = 19, CornerPreference = 33, SystemBackdrop = 38;
// Values written for the corner and backdrop attributes above.
constexpr DWORD CornerDoNotRound = 1, CornerRound = 2, BackdropMainWindow = 2;

// Window classes registered by this process (the UI thread's only).
std::unordered_set<std::wstring>& RegisteredClasses() {
    // Allocated once and never deleted, so the set stays usable even for calls made while statics
    // are being destroyed at exit.
    static auto* classes = new std::unordered_set<std::wstring>;
    return *classes;
}

// Reads the live key state at the time the message is handled; GetKeyState is negative while a key
// is down, and either Windows key counts as Win.
uint8_t CurrentModifiers() {
    uint8_t m = 0;
    if (GetKeyState(VK_SHIFT) < 0) m |= Modifiers::Shift;
    if (GetKeyState(VK_CONTROL) < 0) m |= Modifiers::Ctrl;
    if (GetKeyState(VK_MENU) < 0) m |= Modifiers::Alt;
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) m |= Modifiers::Win;
    return m;
}

// Maps the event's button number (1 left, 2 right, 3 middle, as OnPointer assigns them) to the
// virtual key GetKeyState needs; any other value falls back to the left button.
int ButtonKey(uint8_t button) {
    return button == 2 ? VK_RBUTTON : button == 3 ? VK_MBUTTON : VK_LBUTTON;
}

// Pen and touch input carry a signature in the message's extra information.
uint8_t PointerType() {
    // Only the upper 24 bits are compared with the signature; bit 0x80 then picks 2 over 1, and
    // anything without the signature is 0.
    LPARAM extra = GetMessageExtraInfo();
    if ((uint32_t(extra) & 0xFFFFFF00u) != 0xFF515700u) return 0;
    return (extra & 0x80) ? 2 : 1;
}

// Every kind not listed, Arrow included, ends in the default arrow cursor.
LPCWSTR CursorResource(CursorKind kind) {
    switch (kind) {
    case CursorKind::Hand:
        return IDC_HAND;
    case CursorKind::IBeam:
        return IDC_IBEAM;
    case CursorKind::SizeWE:
        return IDC_SIZEWE;
    case CursorKind::SizeNS:
        return IDC_SIZENS;
    case CursorKind::SizeAll:
        return IDC_SIZEALL;
    case CursorKind::Wait:
        return IDC_WAIT;
    case CursorKind::No:
        return IDC_NO;
    case CursorKind::Cross:
        return IDC_CROSS;
    case CursorKind::SizeNWSE:
        return IDC_SIZENWSE;
    case CursorKind::SizeNESW:
        return IDC_SIZENESW;
    default:
        return IDC_ARROW;
    }
}

// Search state for EnumThreadWindows: the owner to match, the pop-up class name, and the handles
// collected.
struct OwnedPopups {
    HWND owner;
    std::wstring popupClass;
    std::vector<HWND> found;
};

// Keeps visible windows owned by search.owner whose class is exactly the pop-up class; it always
// returns TRUE so enumeration visits every window of the thread.
BOOL CALLBACK CollectOwnedPopup(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<OwnedPopups*>(param);
    wchar_t name[256] = {};
    if (GetWindow(hwnd, GW_OWNER) == search.owner && IsWindowVisible(hwnd) &&
        GetClassNameW(hwnd, name, int(std::size(name))) && search.popupClass == name)
        search.found.push_back(hwnd);
    return TRUE;
}

COLORREF ToColorRef(Color c) {
    // Each channel is clamped to 0..1 before scaling, so out-of-range floats can't wrap; 0.5
    // becomes 127.5 and rounds to 128.
    auto byte = [](float v) { return BYTE(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return RGB(byte(c.r), byte(c.g), byte(c.b));
}

// Set, with any value, even an empty one.
bool EnvironmentHas(const wchar_t* name) {
    // A zero return alone can't tell a missing variable from other outcomes, so the last error is
    // cleared first and only ERROR_ENVVAR_NOT_FOUND counts as absent.
    SetLastError(ERROR_SUCCESS);
    return GetEnvironmentVariableW(name, nullptr, 0) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

// The monitor nearest to a rectangle, as the placement's coordinates need it.
MonitorArea AreaNear(const RECT& r) {
    MonitorArea area;
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    // When the monitor can't be queried the default MonitorArea is returned unchanged.
    if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) return area;
    area.monitor = mi.rcMonitor;
    area.work = mi.rcWork;
    return area;
}

bool IsToolWindow(HWND hwnd) {
    return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

} // namespace

// Fits a stored placement onto one monitor's work area: size first, then position. Example with a
// work area of 0,0 to 1920,1040 and a placement at x 1800 with 400 by 2000: width stays 400,
// height becomes 1040, x is clamped into 0..1520 and lands on 1520, y on 0. An invalid placement
// is returned as it is.
WindowPlacement ClampToWorkArea(const WindowPlacement& p) {
    if (!p.valid) return p;
    // 64-bit arithmetic: a stored rectangle can hold any values.
    auto clampInt = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    // Halving the limits keeps right minus left within int32 even when both ends are clamped to
    // opposite extremes.
    RECT r = {clampInt(p.x), clampInt(p.y), clampInt(int64_t(p.x) + p.width),
              clampInt(int64_t(p.y) + p.height)};
    // A rectangle on no monitor at all is moved onto the primary one instead of the nearest.
    HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONULL);
    if (!monitor) monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // Without monitor information the placement is returned unclamped.
    if (!GetMonitorInfoW(monitor, &info)) return p;
    const RECT& work = info.rcWork;
    WindowPlacement out = p;
    out.width = std::min<int64_t>(p.width, work.right - work.left);
    out.height = std::min<int64_t>(p.height, work.bottom - work.top);
    out.x = std::clamp<int64_t>(r.left, work.left, work.right - out.width);
    out.y = std::clamp<int64_t>(r.top, work.top, work.bottom - out.height);
    return out;
}

Window::Window() = default;

// Clearing the shared access link first lets any accessibility provider still holding it see that
// the window is gone.
Window::~Window() {
    if (accessLink_) *accessLink_ = {};
    if (hwnd_) {
        HWND hwnd = hwnd_;
        DisconnectAccessibility(hwnd);
        // Messages during destruction no longer reach this object, which is going away.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // Dropped before DestroyWindow so WM_DESTROY, which could still be routed by other means,
        // has no callback to run on a half-destroyed object.
        destroyed_ = nullptr;
        resources_.Release();
        hwnd_ = nullptr;
        DestroyWindow(hwnd);
    }
    // The background brush is owned here and may exist even when the window never got created.
    if (brush_) DeleteObject(brush_);
}

// Registers each class name once per process; the cache lets later windows skip the call, and
// ERROR_CLASS_ALREADY_EXISTS is accepted as success so an earlier registration still counts.
bool Window::RegisterWindowClass(const std::wstring& name, UINT style) {
    if (RegisteredClasses().count(name)) return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    // Every class shares Procedure, which FromHandle relies on to recognise these windows.
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The application's icon where one is configured; windows set their own per DPI as well.
    if (int32_t icon = Kit::Settings().windowIcon) {
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(icon));
        wc.hIconSm = wc.hIcon;
    }
    wc.lpszClassName = name.c_str();
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    RegisteredClasses().insert(name);
    return true;
}

// Calling Create on a window that already has a handle does nothing and reports success; options
// are stored and adjusted by AdjustOptions before any style is chosen from them.
bool Window::Create(const WindowOptions& options) {
    if (hwnd_) return true;
    options_ = options;
    AdjustOptions(options_);
    const std::wstring prefix = Application::Instance().Options().className;
    std::wstring className;
    UINT classStyle = CS_DBLCLKS;
    // The class depends on the kind: pop-ups and shadowed kind-1 windows get CS_DROPSHADOW, which
    // is a class style and so needs a class of its own.
    if (IsPopup()) {
        className = prefix + L".Popup";
        classStyle |= CS_DROPSHADOW;
    } else if (options_.kind == 1 && options_.shadow) {
        className = prefix + L".ShadowWindow";
        classStyle |= CS_DROPSHADOW;
    } else {
        className = prefix + L".Window";
    }
    if (!RegisterWindowClass(className, classStyle)) return false;

    DWORD style = 0, exStyle = ExtraExStyle();
    // Pop-ups never take activation and stay above other windows; other windows build their frame
    // from the options.
    if (IsPopup()) {
        style = WS_POPUP;
        exStyle |= WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    } else {
        style = ExtraStyle();
        if (options_.kind == 1) {
            style |= WS_POPUP;
        } else {
            style |= WS_CAPTION | WS_SYSMENU;
            if (options_.resizable) style |= WS_THICKFRAME;
            if (options_.minimizable) style |= WS_MINIMIZEBOX;
            // A maximize box is only added to resizable windows.
            if (options_.maximizable && options_.resizable) style |= WS_MAXIMIZEBOX;
        }
        if (options_.topmost) exStyle |= WS_EX_TOPMOST;
        if (options_.toolWindow) exStyle |= WS_EX_TOOLWINDOW;
        if (!options_.activatable) exStyle |= WS_EX_NOACTIVATE;
    }
    // Only kind-1 windows can use composition, and such a window has no redirection bitmap.
    resources_.composition = options_.kind == 1 && options_.composition;
    if (resources_.composition) exStyle |= WS_EX_NOREDIRECTIONBITMAP;
    // The backdrop is requested only for framed, non-pop-up windows on a new enough build, and an
    // environment variable set to any value turns it off.
    resources_.wantsTransparency = options_.backdrop && options_.kind != 1 && !IsPopup() &&
                                   Kit::WindowsBuild() >= 22621 && !EnvironmentHas(L"ZEMBRA_WIDGET_NO_MICA");

    // The DPI of the owner, or of the system without one, sizes the first frame; 0 is treated as
    // 96. At 144 DPI the scale is 1.5, so a width of 800 becomes 1200 pixels before the frame is
    // added.
    UINT dpi = options_.owner ? GetDpiForWindow(options_.owner) : GetDpiForSystem();
    if (dpi == 0) dpi = 96;
    const float scale = float(dpi) / 96.0f;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = 0, height = 0;
    RECT frame = {0, 0, 0, 0};
    // A client rectangle is used as given, without scaling, and the adjusted frame's top-left
    // becomes the window position so the client area lands at the requested spot.
    if (options_.hasClientRect) {
        frame = {LONG(options_.clientRect.x), LONG(options_.clientRect.y),
                 LONG(options_.clientRect.x + options_.clientRect.width),
                 LONG(options_.clientRect.y + options_.clientRect.height)};
        AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
        x = frame.left;
        y = frame.top;
    } else {
        frame = {0, 0, LONG(std::lround(options_.width * scale)), LONG(std::lround(options_.height * scale))};
        AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
        if (options_.hasPosition) {
            x = int(std::lround(options_.x));
            y = int(std::lround(options_.y));
        }
    }
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
    if (x == CW_USEDEFAULT && (style & WS_POPUP)) x = y = 0; // the default position is for overlapped windows
    // The last argument passes this object to Procedure, which stores it and sets hwnd_ while
    // handling WM_NCCREATE, so hwnd_ is already valid once the call returns.
    HWND hwnd = CreateWindowExW(exStyle, className.c_str(), options_.title.c_str(), style, x, y, width,
                                height, options_.owner, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd) return false;
    // Without a graphics device nothing could ever be drawn: such a window is no window at all,
    // and the program says so instead of showing an empty frame.
    if (!resources_.Ensure(hwnd)) {
        // User data is cleared before DestroyWindow so the destruction messages don't reach this
        // object.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
        DestroyWindow(hwnd);
        return false;
    }

    // Applies the theme before the first paint when a provider or system theme is in use.
    if (options_.followSystemTheme || themeProvider_) RefreshTheme();
    BOOL cues = FALSE;
    if (SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0)) SetKeyboardCues(cues != FALSE);
    ApplyDwmAttributes();
    RECT client = {};
    GetClientRect(hwnd_, &client);
    // Negative client extents are treated as 0, and the size is handed to the layout in DIPs.
    clientWidth_ = uint32_t(std::max<LONG>(client.right, 0));
    clientHeight_ = uint32_t(std::max<LONG>(client.bottom, 0));
    Resize({float(clientWidth_) / Scale(), float(clientHeight_) / Scale()});
    // Sets up the input method context for whatever is focused at creation.
    OnFocusChanged();
    OnCreated();
    return true;
}

void Window::ApplyDwmAttributes() {
    if (!hwnd_) return;
    // Theme mode 1 selects the dark title bar.
    BOOL dark = Theme().mode == 1;
    if (FAILED(DwmSetWindowAttribute(hwnd_, DarkTitleBar, &dark, sizeof(dark))))
        DwmSetWindowAttribute(hwnd_, DarkTitleBarBefore20H1, &dark, sizeof(dark));
    if (Kit::WindowsBuild() > 21999) {
        // Pop-ups always state their corner preference; other windows only override it when
        // rounding is turned off.
        if (IsPopup()) {
            DWORD corner = options_.roundCorners ? CornerRound : CornerDoNotRound;
            DwmSetWindowAttribute(hwnd_, CornerPreference, &corner, sizeof(corner));
        } else if (!options_.roundCorners) {
            DWORD corner = CornerDoNotRound;
            DwmSetWindowAttribute(hwnd_, CornerPreference, &corner, sizeof(corner));
        }
    }
    if (resources_.wantsTransparency) {
        DWORD backdrop = BackdropMainWindow;
        DwmSetWindowAttribute(hwnd_, SystemBackdrop, &backdrop, sizeof(backdrop));
    }
}

void Window::Show(bool activate) {
    // SW_SHOWNA shows the window without activating it.
    if (hwnd_) ShowWindow(hwnd_, activate ? SW_SHOW : SW_SHOWNA);
}

void Window::SetTitle(const std::wstring& title) {
    options_.title = title;
    if (hwnd_) SetWindowTextW(hwnd_, title.c_str());
}

void Window::Close() {
    // Sent, not posted, so the same WM_CLOSE handling as a user close runs before this returns,
    // including OnClose and the close predicate.
    if (hwnd_) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void Window::SetThemeProvider(std::function<Zembra::Widget::Theme()> provider) {
    // With a handle the new provider takes effect at once; before Create it is applied by Create.
    themeProvider_ = std::move(provider);
    if (hwnd_) RefreshTheme();
}

void Window::RefreshTheme() {
    // A theme provider wins over following the system theme; with neither, the current theme is
    // kept.
    if (themeProvider_)
        SetTheme(themeProvider_());
    else if (options_.followSystemTheme)
        SetTheme(Theme::FromSystem());
}

void Window::SetTheme(const Zembra::Widget::Theme& theme) {
    Host::SetTheme(theme);
    // The DWM attributes are reapplied so the title bar follows the new theme's mode.
    ApplyDwmAttributes();
}

Point Window::ClientToScreen(Point p) {
    // Converts DIPs to physical pixels first; without a handle the result stays in scaled client
    // coordinates.
    POINT pt = {LONG(std::lround(p.x * Scale())), LONG(std::lround(p.y * Scale()))};
    if (hwnd_) ::ClientToScreen(hwnd_, &pt);
    return {float(pt.x), float(pt.y)};
}

void Window::RequestRender() {
    // Invalidates without erasing; the drawing happens later in WM_PAINT.
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Window::SetPointerCapture(bool capture) {
    if (!hwnd_) return;
    if (capture)
        SetCapture(hwnd_);
    else if (GetCapture() == hwnd_)
        ReleaseCapture();
}

void Window::ScheduleTimerWakeup(double seconds) {
    if (hwnd_) ScheduleWindowTimer(hwnd_, seconds);
}

void Window::OnFocusChanged() {
    if (!hwnd_) return;
    // Input methods only for widgets that take composed text; elsewhere a key is a key.
    if (Focused() && Focused()->AcceptsIme())
        ImmAssociateContextEx(hwnd_, nullptr, IACE_DEFAULT);
    else
        ImmAssociateContext(hwnd_, nullptr);
}

// Returns a default WindowPlacement when there is no handle or the query fails.
WindowPlacement Window::GetPlacement() const {
    WindowPlacement p;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    if (!hwnd_ || !GetWindowPlacement(hwnd_, &wp)) return p;
    return PlacementFromSystem(wp, AreaNear(wp.rcNormalPosition), IsToolWindow(hwnd_));
}

void Window::ApplyPlacement(const WindowPlacement& stored, int32_t showCommand) {
    if (!hwnd_) return;
    bool maximized = false;
    // Stored placements smaller than 200 by 150 are ignored, as is an invalid one, and only the
    // show command decides.
    if (stored.valid && stored.width >= 200 && stored.height >= 150) {
        // On a monitor after the clamp; through the placement call, so that the restored rectangle
        // is the one a maximized window returns to.
        WindowPlacement p = ClampToWorkArea(stored);
        const RECT onScreen = {p.x, p.y, p.x + p.width, p.y + p.height};
        // The rectangle is converted to the form SetWindowPlacement expects for the monitor it
        // lands on and for tool windows.
        const RECT r = SystemNormalRect(p, AreaNear(onScreen), IsToolWindow(hwnd_));
        WINDOWPLACEMENT wp = {};
        wp.length = sizeof(wp);
        GetWindowPlacement(hwnd_, &wp);
        wp.rcNormalPosition = r;
        // A hidden window stays hidden: SW_HIDE keeps SetWindowPlacement from showing it before
        // ShowWindow below.
        wp.showCmd = IsWindowVisible(hwnd_) ? wp.showCmd : SW_HIDE;
        wp.flags = 0;
        SetWindowPlacement(hwnd_, &wp);
        maximized = p.maximized;
    }
    // Commands 0, 1, 3 and 5 (hide, normal, maximized, show) and anything above 7 leave the choice
    // to the stored state, while 2, 4, 6 and 7 are passed through. With 1 and a stored maximized
    // placement the window opens maximized; with 3 it opens maximized whatever was stored.
    const bool showCommandDecides =
        !(showCommand == 0 || showCommand == 1 || showCommand == 3 || showCommand == 5 || showCommand > 7);
    if (showCommandDecides)
        ShowWindow(hwnd_, showCommand);
    else if (maximized || showCommand == SW_SHOWMAXIMIZED)
        ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
    else
        Show(true);
}

void Window::Paint() {
    // While frames are held, a paint only validates the window without drawing.
    if (!FramesHeld()) PaintFrame(nullptr);
}

void Window::HoldFrames(double seconds) {
    // A new hold replaces any running one, so the latest duration counts from now.
    if (!hwnd_) return; // without a window the bound would never be woken for
    if (holdTimer_) KillTimer(holdTimer_);
    holdTimer_ = SetTimer(
        nullptr, seconds, [this] { ReleaseFrames(); }, false);
}

void Window::ReleaseFrames() {
    // Without a hold there is nothing to release, and no extra render is requested.
    if (!holdTimer_) return;
    KillTimer(holdTimer_);
    holdTimer_ = 0;
    // The paints skipped meanwhile were validated, and the tree may not ask again: it still counts
    // its own request as pending.
    RequestRender();
}

// The returned bitmap stays empty unless the frame was actually presented.
BitmapData Window::CaptureFrame() {
    BitmapData frame;
    PaintFrame(&frame);
    return frame;
}

void Window::PaintFrame(BitmapData* capture) {
    // painting_ stops a nested paint, for instance one raised from inside Render, from starting a
    // second frame.
    if (!hwnd_ || painting_) return;
    painting_ = true;
    // An animation callback of the layout pass may have closed and destroyed this window.
    if (!UpdateLayout()) return;
    auto frame = resources_.Paint(
        hwnd_, Dpi(), BackgroundColor(), [this](Canvas& canvas) { Render(canvas); }, capture);
    // framesPresented_ lets WM_ERASEBKGND stop filling the background once real frames exist.
    if (frame == Detail::RenderResources::Frame::Presented) ++framesPresented_;
    // A lost device asks for another frame so drawing resumes once the resources are rebuilt.
    if (frame == Detail::RenderResources::Frame::DeviceLost) RequestRender();
    if (capture && frame != Detail::RenderResources::Frame::Presented) *capture = BitmapData{};
    painting_ = false;
}

// Renders into an offscreen bitmap of the current client size in pixels, independent of the
// window's own presentation, clearing it with the window background first.
BitmapData Window::Capture() {
    if (!UpdateLayout()) return {};
    return Detail::RenderOffscreen(clientWidth_, clientHeight_, Dpi(), [&](Canvas& canvas) {
        canvas.Clear(BackgroundColor());
        Render(canvas);
    });
}

Color Window::BackgroundColor() {
    // Pop-ups use the card background, all other windows the window background.
    return IsPopup() ? Theme().cardBackground : Theme().windowBackground;
}

Point Window::PointFromLParam(LPARAM lParam) const {
    // GET_X_LPARAM keeps the sign, so positions left of or above the client area (under capture)
    // stay negative; pixels are divided by the scale to get DIPs.
    return {float(GET_X_LPARAM(lParam)) / Scale(), float(GET_Y_LPARAM(lParam)) / Scale()};
}

// The default pre-filter handles nothing; every message goes on to Dispatch.
bool Window::HandleMessage(UINT, WPARAM, LPARAM, LRESULT*) {
    return false;
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages before WM_NCCREATE find no user data and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        window->hwnd_ = hwnd;
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    // The pre-filter may run a hook that destroys the window object (a pop-up's dismissed callback
    // may delete the pop-up): the message then goes no further into it.
    const AliveGuard life = window->Guard();
    if (window->HandleMessage(message, wParam, lParam, &result)) return result;
    // If the object died in the pre-filter, the default procedure still answers for a window that
    // exists; a destroyed window gets 0.
    if (!life.Alive()) return IsWindow(hwnd) ? DefWindowProcW(hwnd, message, wParam, lParam) : 0;
    return window->Dispatch(message, wParam, lParam);
}

Window* Window::FromHandle(HWND hwnd) {
    // Only windows whose procedure is still Procedure are read, so the user data of foreign or
    // subclassed windows is never treated as a Window.
    if (!hwnd || GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&Window::Procedure))
        return nullptr;
    return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

std::shared_ptr<Access::HostLink> Window::AccessLink() {
    // The shared link is created once and refreshed with the current handle on each call; the
    // destructor zeroes it so holders see the window as gone.
    if (!accessLink_) accessLink_ = std::make_shared<Access::HostLink>();
    *accessLink_ = {this, this, hwnd_};
    return accessLink_;
}

LRESULT Window::OnGetObject(WPARAM wParam, LPARAM lParam) {
    // The object id is a 32-bit value: on x64 the high half of lParam is not its sign.
    if (static_cast<LONG>(lParam) != UiaRootObjectId)
        return DefWindowProcW(hwnd_, WM_GETOBJECT, wParam, lParam);
    const Access::UiaFunctions* uia = Access::Uia();
    // Without the automation functions, or without a root provider, the request gets 0.
    if (!uia) return 0;
    Access::SetAutomationUsed();
    Access::Provider* root = Access::RootProvider(*this);
    if (!root) return 0;
    // Passed on sign-extended, the one form every implementation takes for this id.
    const LRESULT result =
        uia->returnRawElementProvider(hwnd_, wParam, LPARAM(static_cast<LONG>(lParam)), root);
    // The provider reference taken by RootProvider is released after it has been handed back.
    root->Release();
    return result;
}

void Window::DisconnectAccessibility(HWND hwnd) {
    // The link's handle is cleared even when automation was never used.
    if (accessLink_) accessLink_->hwnd = nullptr;
    if (!Access::AutomationUsed()) return;
    // Returning a null provider for the window lets automation release the providers it holds for
    // it.
    if (const Access::UiaFunctions* uia = Access::Uia()) uia->returnRawElementProvider(hwnd, 0, 0, nullptr);
}

void Window::RaiseAccessibilityEvent(Widget* widget, int32_t event, void* argument) {
    // Events are only raised once automation has asked for this window at least once.
    if (!hwnd_ || !Access::AutomationUsed()) return;
    Access::RaiseEvent(AccessLink(), widget, event, argument);
}

void Window::CancelOwnedPopups(HWND owner) {
    OwnedPopups search{owner, Application::Instance().Options().className + L".Popup", {}};
    // Pop-ups are collected first and closed afterwards, so closing never happens while the
    // enumeration runs.
    EnumThreadWindows(GetCurrentThreadId(), CollectOwnedPopup, reinterpret_cast<LPARAM>(&search));
    // Each closes as a click outside it would; closing one may destroy others, or the owner.
    for (HWND popup : search.found)
        if (IsWindow(popup)) SendMessageW(popup, WM_CANCELMODE, 0, 0);
}

void Window::OnSize(UINT kind, uint32_t width, uint32_t height) {
    // Minimizing keeps the last client size; a zero size is recorded but skips layout and target
    // resizing.
    if (kind == SIZE_MINIMIZED) return;
    clientWidth_ = width;
    clientHeight_ = height;
    if (width == 0 || height == 0) return;
    Resize({float(width) / Scale(), float(height) / Scale()});
    if (resources_.Ready()) {
        resources_.ResizeTarget(width, height);
        // Painted at once, so that live resizing never shows stretched content.
        if (IsWindowVisible(hwnd_)) Paint();
    }
}

void Window::OnDpiChanged(UINT dpi, const RECT* suggested) {
    // The new DPI is set before the move, so the WM_SIZE raised by SetWindowPos lays out at the
    // new scale.
    SetDpi(float(dpi));
    if (suggested)
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The client size is read back after the move, since it may differ from the suggested
    // rectangle; 1200 pixels at 144 DPI become 800 DIPs.
    RECT client = {};
    GetClientRect(hwnd_, &client);
    clientWidth_ = uint32_t(std::max<LONG>(client.right, 0));
    clientHeight_ = uint32_t(std::max<LONG>(client.bottom, 0));
    Resize({float(clientWidth_) / Scale(), float(clientHeight_) / Scale()});
}

bool Window::OnPointer(UINT message, WPARAM, LPARAM lParam) {
    PointerEvent e;
    e.position = PointFromLParam(lParam);
    e.modifiers = CurrentModifiers();
    e.pointerType = PointerType();
    // Button numbers: 1 left, 2 right, 3 middle; messages of other kinds leave the event's
    // default.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        e.button = 1;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        e.button = 2;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        e.button = 3;
        break;
    default:
        break;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        e.clickCount = 1;
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        e.clickCount = 2;
        break;
    // Every message that isn't a press or a double click goes to PointerUp.
    default:
        return PointerUp(e);
    }
    // Saved and restored: a nested loop in the handler may deliver another press.
    const bool outerHeld = buttonHeldAtPress_;
    // Records whether the physical button was down as the press arrived, for ButtonStillDown
    // during the handler.
    buttonHeldAtPress_ = GetKeyState(ButtonKey(e.button)) < 0;
    const AliveGuard life = Guard();
    const bool handled = PointerDown(e);
    // Only restored while the object lives; after deletion the field is no longer there.
    if (life.Alive()) buttonHeldAtPress_ = outerHeld;
    return handled;
}

bool Window::ButtonStillDown(uint8_t button) {
    // A press a program sent carries no button state: only a button that was down when the press
    // arrived and is up now (a nested loop took its release) ends the press early.
    return !buttonHeldAtPress_ || GetKeyState(ButtonKey(button)) < 0;
}

LRESULT Window::OnChar(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = hwnd_; // a handler may destroy this object
    // A high surrogate is kept until the next message and produces no event of its own.
    uint32_t unit = uint32_t(wParam) & 0xFFFF;
    const bool system = message == WM_SYSCHAR;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        pendingHighSurrogate_ = unit;
        return 0;
    }
    uint32_t codePoint = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // Only scalar values reach the widgets: a low surrogate without its high one is dropped.
        if (!pendingHighSurrogate_) return system ? DefWindowProcW(hwnd, message, wParam, lParam) : 0;
        // Example: high D83D and low DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        codePoint = 0x10000 + ((pendingHighSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
    }
    pendingHighSurrogate_ = 0;
    // Control characters, 0 to 31 and 127, are dropped for ordinary characters; system characters
    // keep them so accelerators still reach the widgets.
    if (!system && (codePoint < 32 || codePoint == 127)) return 0;
    CharEvent e;
    e.codePoint = codePoint;
    e.modifiers = CurrentModifiers();
    e.system = system;
    bool handled = Char(e);
    // Unhandled system characters go to the default procedure only if the window still exists
    // after the handler.
    if (system && !handled && IsWindow(hwnd)) return DefWindowProcW(hwnd, message, wParam, lParam);
    return 0;
}

bool Window::OnImeComposition(LPARAM lParam) {
    Widget* target = Focused();
    // Returning false lets the caller hand the message to the default procedure.
    if (!target || !target->AcceptsIme()) return false;
    HIMC context = ImmGetContext(hwnd_);
    if (!context) return false;
    auto readString = [context](DWORD which) {
        // The first call gets the size in bytes; the string holds bytes divided by two wide
        // characters.
        LONG bytes = ImmGetCompositionStringW(context, which, nullptr, 0);
        std::wstring text(bytes > 0 ? size_t(bytes) / sizeof(wchar_t) : 0, L'\0');
        if (bytes > 0) ImmGetCompositionStringW(context, which, text.data(), DWORD(bytes));
        return text;
    };
    const AliveGuard life = Guard();
    // An input method whose composition was emptied (its last jamo backspaced away) sends neither
    // string: the composition shown goes too, or the end of composition would bring it back.
    const bool emptied = !(lParam & (GCS_RESULTSTR | GCS_COMPSTR));
    if (lParam & GCS_RESULTSTR) {
        ImeEvent e;
        e.kind = ImeEvent::Result;
        e.text = readString(GCS_RESULTSTR);
        Ime(e);
    }
    // The result is delivered first, then the remaining composition, each only while the object is
    // alive.
    if (life.Alive() && ((lParam & GCS_COMPSTR) || emptied)) {
        ImeEvent e;
        e.kind = ImeEvent::Composition;
        if (!emptied) {
            e.text = readString(GCS_COMPSTR);
            // The caret position is the low word of the GCS_CURSORPOS answer; attributes come one
            // byte per composed character.
            e.caret = LOWORD(ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0));
            LONG count = ImmGetCompositionStringW(context, GCS_COMPATTR, nullptr, 0);
            if (count > 0) {
                e.attributes.resize(size_t(count));
                ImmGetCompositionStringW(context, GCS_COMPATTR, e.attributes.data(), DWORD(count));
            }
        }
        Ime(e);
        if (life.Alive() && Focused()) {
            Widget* w = Focused();
            Rect caret = w->ImeCaretRect();
            Point origin = w->PointToHost({caret.x, caret.y});
            const float s = Scale();
            // The caret's host position in DIPs is scaled to client pixels for the input method.
            POINT at = {LONG(std::lround(origin.x * s)), LONG(std::lround(origin.y * s))};
            COMPOSITIONFORM composition = {CFS_POINT, at, {}};
            ImmSetCompositionWindow(context, &composition);
            // The candidate list is kept out of the caret rectangle, widened by one pixel on each
            // side, so it never covers the text being composed.
            CANDIDATEFORM candidate = {0,
                                       CFS_EXCLUDE,
                                       at,
                                       {at.x - 1, at.y - 1,
                                        LONG(std::lround((origin.x + caret.width) * s)) + 1,
                                        LONG(std::lround((origin.y + caret.height) * s)) + 1}};
            ImmSetCandidateWindow(context, &candidate);
        }
    }
    // Released even when a handler deleted the window object, using the context taken at the
    // start.
    ImmReleaseContext(hwnd_, context);
    return true;
}

void Window::EraseBackground(HDC dc) {
    const Color color = BackgroundColor();
    // The brush is rebuilt only when the background colour changed since the last erase.
    if (!brush_ || !(color == brushColor_)) {
        if (brush_) DeleteObject(brush_);
        brush_ = CreateSolidBrush(ToColorRef(color));
        brushColor_ = color;
    }
    RECT client = {};
    GetClientRect(hwnd_, &client);
    FillRect(dc, &client, brush_);
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // Input comes before painting in the message queue: a click right after a change must hit the
    // tree as it will be drawn, not as it was.
    if (((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_SETCURSOR) && LayoutDirty() &&
        !UpdateLayout())
        return 0;
    // A handler may run hooks that destroy this window: after it answers, only the answer is used.
    LRESULT result = 0;
    // Handlers are asked in order; the first that claims the message supplies the answer.
    if (OnLifetimeMessage(message, wParam, lParam, result) ||
        OnThemeMessage(message, wParam, lParam, result) ||
        OnKeyboardMessage(message, wParam, lParam, result) ||
        OnPointerMessage(message, wParam, lParam, result))
        return result;
    // The widget timer is killed before RunTimers so it never repeats on its own.
    if (message == WM_TIMER && wParam == WidgetTimerId) {
        ::KillTimer(hwnd_, WidgetTimerId);
        RunTimers();
        return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool Window::OnLifetimeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // The handle is copied because handlers in this switch may clear hwnd_ or delete the object.
    HWND hwnd = hwnd_;
    switch (message) {
    case WM_CREATE: {
        UINT dpi = GetDpiForWindow(hwnd);
        // A zero DPI from the system leaves the current DPI as it is.
        if (dpi) SetDpi(float(dpi));
        result = 0;
        return true;
    }
    case WM_DESTROY: {
        resources_.Release();
        // A presenter lives as long as the window it shows tips for.
        SetTooltipPresenter(nullptr);
        // The callback is copied first, so it still runs even if it changes destroyed_ while
        // running.
        if (auto callback = destroyed_) callback();
        result = 0;
        return true;
    }
    case WM_GETOBJECT:
        result = OnGetObject(wParam, lParam);
        return true;
    // The last message a window gets: user data and hwnd_ are cleared so nothing reaches the
    // object afterwards, and the object can outlive its window.
    case WM_NCDESTROY:
        DisconnectAccessibility(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
        result = DefWindowProcW(hwnd, message, wParam, lParam);
        return true;
    case WM_SIZE:
        OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
        result = 0;
        return true;
    case WM_ACTIVATE:
        SetActive(LOWORD(wParam) != WA_INACTIVE);
        // Becoming inactive closes pop-ups owned by this window.
        if (LOWORD(wParam) == WA_INACTIVE) CancelOwnedPopups(hwnd);
        result = 0;
        return true;
    case WM_ACTIVATEAPP:
        // Another program's window comes to the front (Alt+Tab).
        if (!wParam) CancelOwnedPopups(hwnd);
        result = DefWindowProcW(hwnd, message, wParam, lParam);
        return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        Paint();
        EndPaint(hwnd, &ps);
        result = 0;
        return true;
    }
    case WM_CLOSE:
        OnClose();
        // Without a predicate the window is always destroyed; a predicate returning false keeps it
        // open.
        if (!closePredicate_ || closePredicate_()) DestroyWindow(hwnd);
        result = 0;
        return true;
    case WM_ERASEBKGND:
        // Returning 1 tells the system the background is done; it is only filled before the first
        // presented frame and without a backdrop, so later frames are never overdrawn.
        if (!resources_.BackdropActive() && framesPresented_ == 0) EraseBackground(HDC(wParam));
        result = 1;
        return true;
    case WM_DPICHANGED:
        // The high word carries the new DPI and lParam the suggested window rectangle.
        OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        result = 0;
        return true;
    default:
        return false;
    }
}

bool Window::OnThemeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_SETTINGCHANGE: {
        // The text may be missing: only a few settings come with one.
        auto text = reinterpret_cast<const wchar_t*>(lParam);
        // A colour-set change or a high-contrast change refreshes the theme; the message still
        // goes on to the default procedure.
        if ((text && std::wstring_view(text) == L"ImmersiveColorSet") || wParam == SPI_SETHIGHCONTRAST)
            RefreshTheme();
        if (wParam == SPI_SETKEYBOARDCUES) {
            BOOL cues = FALSE;
            if (SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0)) SetKeyboardCues(cues != FALSE);
        }
        result = DefWindowProcW(hwnd_, message, wParam, lParam);
        return true;
    }
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        RefreshTheme();
        result = DefWindowProcW(hwnd_, message, wParam, lParam);
        return true;
    default:
        // A message registered by the kit lets other code ask every window to refresh its theme.
        if (message != Kit::RefreshThemeMessage()) return false;
        RefreshTheme();
        result = 0;
        return true;
    }
}

bool Window::OnKeyboardMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND hwnd = hwnd_;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        KeyEvent e;
        e.key = uint32_t(wParam);
        e.scanCode = (uint32_t(lParam) >> 16) & 0xFF;
        e.modifiers = CurrentModifiers();
        // Bits 16 to 23 of lParam hold the scan code, bit 24 the extended flag and bit 30 whether
        // the key was already down.
        e.repeat = (lParam & (1 << 30)) != 0;
        e.extended = (lParam & (1 << 24)) != 0;
        e.system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
        bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (down ? KeyDown(e) : KeyUp(e))
            result = 0;
        else
            result = IsWindow(hwnd) ? DefWindowProcW(hwnd, message, wParam, lParam) : 0;
        return true;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
        result = OnChar(message, wParam, lParam);
        return true;
    case WM_IME_SETCONTEXT:
        // The flag is removed so the system draws no composition window of its own; widgets show
        // the composition from the Ime events.
        result = DefWindowProcW(hwnd, message, wParam, lParam & ~LPARAM(ISC_SHOWUICOMPOSITIONWINDOW));
        return true;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        // Start and end of composition are turned into events only for focused widgets that accept
        // IME; otherwise the default procedure handles them.
        if (Focused() && Focused()->AcceptsIme()) {
            ImeEvent e;
            e.kind = message == WM_IME_STARTCOMPOSITION ? ImeEvent::Start : ImeEvent::End;
            Ime(e);
            result = 0;
        } else {
            result = DefWindowProcW(hwnd, message, wParam, lParam);
        }
        return true;
    case WM_IME_COMPOSITION:
        result = OnImeComposition(lParam) ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
        return true;
    case WM_SYSCOMMAND:
        // A lone Alt would open the system menu and take the keyboard from the window.
        result = (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0
                     ? 0
                     : DefWindowProcW(hwnd, message, wParam, lParam);
        return true;
    default:
        return false;
    }
}

bool Window::OnPointerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND hwnd = hwnd_;
    // Cases that don't set a result answer 0.
    result = 0;
    switch (message) {
    case WM_SETCURSOR:
        // Only the client area gets a widget cursor; a captured widget wins over the hovered one,
        // and a disabled widget or none gives the arrow.
        if (LOWORD(lParam) == HTCLIENT) {
            Widget* w = Captured() ? Captured() : Hovered();
            CursorKind kind = w && w->IsEnabled() ? w->Cursor() : CursorKind::Arrow;
            SetCursor(LoadCursorW(nullptr, CursorResource(kind)));
            result = TRUE;
            return true;
        }
        result = DefWindowProcW(hwnd, message, wParam, lParam);
        return true;
    case WM_MOUSEACTIVATE:
        // Pop-ups and non-activatable windows take clicks without becoming active.
        result = IsPopup() || !options_.activatable ? MA_NOACTIVATE
                                                    : DefWindowProcW(hwnd, message, wParam, lParam);
        return true;
    case WM_MOUSEMOVE: {
        // TrackMouseEvent fires once, so tracking is armed again after each WM_MOUSELEAVE clears
        // the flag.
        if (!mouseTracking_) {
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd, 0};
            mouseTracking_ = TrackMouseEvent(&track) != FALSE;
        }
        PointerEvent e;
        e.position = PointFromLParam(lParam);
        e.modifiers = CurrentModifiers();
        e.pointerType = PointerType();
        PointerMove(e);
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        OnPointer(message, wParam, lParam);
        return true;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        // Wheel messages carry screen coordinates, so the point is mapped to the client before
        // scaling.
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &pt);
        WheelEvent e;
        e.position = {float(pt.x) / Scale(), float(pt.y) / Scale()};
        // One notch is WHEEL_DELTA: a delta of -240 gives -2, and a delta of 60 gives 0.5, which
        // counts as precise.
        float notches = float(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
        (message == WM_MOUSEWHEEL ? e.deltaY : e.deltaX) = notches;
        e.precise = std::fabs(notches) < 1;
        e.modifiers = CurrentModifiers();
        PointerWheel(e);
        return true;
    }
    case WM_CAPTURECHANGED:
        // lParam names the window gaining capture; capture moving to this same window isn't
        // treated as lost.
        if (HWND(lParam) != hwnd) CaptureLost();
        return true;
    case WM_MOUSELEAVE:
        mouseTracking_ = false;
        PointerLeave();
        return true;
    default:
        return false;
    }
}

} // namespace Zembra::Widget
