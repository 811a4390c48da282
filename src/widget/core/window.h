// A host bound to a top-level Win32 window: creates the window from WindowOptions, turns window
// messages into the host's input, paints the tree through the window's render resources, and
// follows DPI, activation and theme changes.
#pragma once

#include "widget/access/host_link.h"
#include "widget/core/host.h"
#include "widget/core/window_options.h"
#include "widget/graphics/bitmap.h"
#include "widget/graphics/render_resources.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Zembra::Widget {

// A window's normal (restored) rectangle in screen pixels, and whether it was maximized.
struct WindowPlacement {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool valid = false;
    bool maximized = false;
};

// Moves a rectangle that lies on no monitor onto the nearest one's work area, and shrinks one larger
// than that work area to fit it: a stored rectangle may come from a monitor that is gone.
WindowPlacement ClampToWorkArea(const WindowPlacement& placement);

class Window : public Host {
public:
    Window();
    ~Window() override;

    // True at once when the window exists; false when it cannot be made.
    bool Create(const WindowOptions& options);
    void Show(bool activate);
    void SetTitle(const std::wstring& title);
    void Close(); // as the close box does: the close predicate may refuse
    HWND Handle() const { return hwnd_; }
    // The toolkit window behind a handle of one of its classes; null for any other window.
    static Window* FromHandle(HWND hwnd);
    // What the accessibility providers of this window share, brought up to date.
    std::shared_ptr<Access::HostLink> AccessLink();
    // The role the window's own accessible element reports.
    virtual Zembra::Widget::Role WindowRole() { return Zembra::Widget::Role::Window; }
    Window* AsWindow() override { return this; }
    const WindowOptions& Options() const { return options_; }
    // Asked when the user closes the window; false keeps it open. Empty: always close.
    void SetClosePredicate(std::function<bool()> predicate) { closePredicate_ = std::move(predicate); }
    // Runs when the window is destroyed (WM_DESTROY).
    void SetDestroyedCallback(std::function<void()> callback) { destroyed_ = std::move(callback); }
    // Builds the theme whenever it is refreshed (the system's colours or the application's choice
    // changed); without one a window that follows the system theme takes the system's.
    void SetThemeProvider(std::function<Zembra::Widget::Theme()> provider);
    void RefreshTheme();

    WindowPlacement GetPlacement() const;
    // Applies a stored placement (brought onto a monitor first) and shows the window; a rectangle
    // smaller than 200 x 150 only shows it.
    void ApplyPlacement(const WindowPlacement& placement, int32_t showCommand);

    // Lays out and paints one frame now; nothing while frames are held.
    void Paint();
    // Holds frames back while what the window is about to show is still on its way: paints are
    // validated without drawing until ReleaseFrames, or until the seconds pass, whichever comes
    // first; the whole window is then invalidated, so no paint asked for meanwhile is lost.
    void HoldFrames(double seconds);
    void ReleaseFrames();
    bool FramesHeld() const { return holdTimer_ != 0; }
    // The tree drawn offscreen at the window's client size and DPI (for captures and tests).
    BitmapData Capture();
    // Paints one frame now and returns its pixels as they go to the screen; empty when no frame
    // was presented.
    BitmapData CaptureFrame();
    int32_t FramesPresented() const { return framesPresented_; }
    const Detail::RenderResources& Resources() const { return resources_; }

    // Host slots.
    void SetTheme(const Zembra::Widget::Theme& theme) override;
    Point ClientToScreen(Point p) override;
    void RequestRender() override;
    void SetPointerCapture(bool capture) override;
    void ScheduleTimerWakeup(double seconds) override;
    void OnFocusChanged() override;
    bool ButtonStillDown(uint8_t button) override;
    void RaiseAccessibilityEvent(Widget* widget, int32_t event, void* argument) override;

protected:
    // A pre-filter of the window procedure: true when handled, with *result.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void AdjustOptions(WindowOptions&) {}
    virtual uint32_t ExtraStyle() { return 0; }
    virtual uint32_t ExtraExStyle() { return 0; }
    virtual bool IsPopup() { return false; }
    virtual void OnCreated() {}
    virtual void OnClose() {}

    // The window procedure's own handling, after HandleMessage declined.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    float Scale() const { return Dpi() / 96.0f; }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Light-dismiss pop-ups and menus belong to the moment their owner had the user's attention.
    static void CancelOwnedPopups(HWND owner);
    bool RegisterWindowClass(const std::wstring& name, UINT style);
    // Dispatch's handlers, by the kind of message: each answers true (result set) for its own.
    bool OnLifetimeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnThemeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnKeyboardMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnPointerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void ApplyDwmAttributes();
    void OnSize(UINT kind, uint32_t width, uint32_t height);
    void OnDpiChanged(UINT dpi, const RECT* suggested);
    void PaintFrame(BitmapData* capture);
    bool OnPointer(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnChar(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnImeComposition(LPARAM lParam);
    void EraseBackground(HDC dc);
    Color BackgroundColor(); // what a frame is cleared to: popups are cards
    Point PointFromLParam(LPARAM lParam) const;
    // Answers a client's request for the window's provider.
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    // Tells the providers clients keep that the window is gone.
    void DisconnectAccessibility(HWND hwnd);

    HWND hwnd_ = nullptr;
    WindowOptions options_;
    Detail::RenderResources resources_;
    HBRUSH brush_ = nullptr;
    Color brushColor_;
    std::function<bool()> closePredicate_;
    std::function<void()> destroyed_;
    std::function<Zembra::Widget::Theme()> themeProvider_;
    bool painting_ = false;
    bool mouseTracking_ = false;
    // The button of the press being handled was down in the thread's input state when it arrived.
    bool buttonHeldAtPress_ = false;
    int32_t framesPresented_ = 0;
    // The timer of a frame hold's bound; 0 when frames are not held.
    uint64_t holdTimer_ = 0;
    uint32_t clientWidth_ = 0, clientHeight_ = 0; // device pixels
    uint32_t pendingHighSurrogate_ = 0;
    std::shared_ptr<Access::HostLink> accessLink_;
};

} // namespace Zembra::Widget
