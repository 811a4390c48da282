// The toolkit's process-wide application: prepares the UI thread, runs its message loop, and lets
// any thread hand work to the UI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

namespace Zembra::Widget {

struct ApplicationOptions {
    bool prewarmGraphics = true;
    bool perMonitorDpiAware = true;
    std::wstring className = L"ZembraWidget"; // prefix of every window class the toolkit registers
    std::wstring appName = L"ZembraWidget";
};

// Windows use this one system timer id for all their widget timers.
inline constexpr UINT_PTR WidgetTimerId = 1;

// How a window arms its widget timer: negative seconds kill it, otherwise it fires once after at
// least one millisecond. On WM_TIMER with WidgetTimerId the window kills the timer and runs its
// timer table.
void ScheduleWindowTimer(HWND window, double seconds);

class Application {
public:
    static Application& Instance();

    // Prepares the calling thread as the UI thread. False when the message-only window that carries
    // posted work cannot be made; a later call tries again. Once it succeeded, further calls return
    // true and change nothing.
    bool Init(const ApplicationOptions& options);

    // Runs the loop until Quit (or a WM_QUIT from elsewhere); returns the exit code.
    int Run();
    // Nested loop for modal dialogs: true when done() became true; false when a WM_QUIT ended it
    // (the quit is posted again for the outer loop) or when owner, a window that owns the modal
    // loop, has been destroyed.
    bool RunUntil(const std::function<bool()>& done, HWND owner = nullptr);
    // Dispatches every message already queued, without waiting.
    void PumpPending();
    void Quit(int exitCode);

    // Callable from any thread: work runs later on the UI thread, in the order posted. One drain
    // runs what was queued when it began, so work that posts more work cannot starve input and
    // painting.
    static void Post(std::function<void()> work);

    const ApplicationOptions& Options() const { return options_; }
    bool Initialized() const { return initialized_; }
    DWORD UiThreadId() const { return uiThread_; }
    HWND MessageWindow() const { return messageWindow_.load(); }
    int ExitCode() const { return exitCode_; }

private:
    Application() = default;
    static LRESULT CALLBACK MessageWindowProc(HWND, UINT, WPARAM, LPARAM);
    static void Drain();
    static bool WakeForPostedWork();
    // Takes one waiting message and dispatches it; false when it was a WM_QUIT (posted again).
    static bool TakeAndDispatch(bool& tookMessage);

    ApplicationOptions options_;
    bool initialized_ = false;
    int exitCode_ = 0;
    bool quitRequested_ = false;
    DWORD uiThread_ = 0;
    std::atomic<HWND> messageWindow_{nullptr};
};

} // namespace Zembra::Widget
