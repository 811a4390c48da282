/*
 * Shows tooltips for a window. InstallTooltips gives the window a callback that owns a Presenter.
 * The Presenter builds a bordered, wrapping label inside a TipPopup, places it beside the pointer
 * in physical pixels, and arms a timer that hides it again. A process-wide registry holds weak
 * references to the presenters, each paired with a guard on its window, so LiveTooltipPresenters
 * counts only the ones still in use.
 */
#include "widget/input/tooltip.h"

#include "widget/core/border.h"
#include "widget/core/popup.h"
#include "widget/core/window.h"
#include "widget/input/label.h"
#include "widget/input/place_popup.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Zembra::Widget::Input {

namespace {

// A popup that the pointer passes through.
class TipPopup : public Popup {
public:
    // Not capturing, so showing the tip leaves pointer capture where it was.
    TipPopup() {
        capturing = false;
        role = int32_t(Zembra::Widget::Role::ToolTip);
    }

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // HTTRANSPARENT sends the hit test on to the window underneath, so the pointer and its
        // clicks go through the tip.
        if (message == WM_NCHITTEST) {
            *result = HTTRANSPARENT;
            return true;
        }
        // A click on the tip does not activate it, so the owner keeps focus.
        if (message == WM_MOUSEACTIVATE) {
            *result = MA_NOACTIVATE;
            return true;
        }
        return Popup::HandleMessage(message, wParam, lParam, result);
    }
};

class Presenter {
public:
    Presenter(Window& owner, const TooltipOptions& options)
        : owner_(&owner), ownerAlive_(owner.Guard()), options_(options) {}

    void Show(const std::wstring& text, Point position);
    void Hide();

private:
    // Read only after ownerAlive_ confirms the window still exists; the guard is copied into the
    // theme provider for the same check.
    Window* owner_; // observed; checked through ownerAlive_
    AliveGuard ownerAlive_;
    TooltipOptions options_;
    std::unique_ptr<TipPopup> popup_;
    bool shown_ = false;
    std::wstring text_;
};

void Presenter::Show(const std::wstring& text, Point position) {
    // A destroyed window, or one without a native handle yet, makes Show do nothing.
    Window* owner = ownerAlive_.Alive() ? owner_ : nullptr;
    if (!owner || !owner->Handle()) return;
    // The popup is made once per presenter and reused by every later Show.
    if (!popup_) {
        popup_ = std::make_unique<TipPopup>();
        // The tip looks like the window it belongs to, whatever the system's colours are.
        popup_->SetThemeProvider([owner = owner_, alive = ownerAlive_] {
            return alive.Alive() ? owner->Theme() : Theme::FromSystem();
        });
    }
    popup_->SetTheme(owner->Theme());
    popup_->SetDpi(owner->Dpi());

    const Theme& theme = owner->Theme();
    auto border = std::make_unique<Border>();
    border->SetPadding({10, 6, 10, 6});
    border->SetBackground(3);
    border->SetBorder(2, 1);
    border->SetCornerRadius(theme.cornerRadius);
    auto label = std::make_unique<Label>(text, 0);
    label->SetWrap(true);
    border->AddChild(std::move(label));
    // Each Show replaces the popup's content, so the label always holds the latest text.
    Widget* root = popup_->SetRoot(std::move(border));
    // Measured in DIPs, wrapping at maxWidth with no height limit.
    const Size size = root->Measure({options_.maxWidth, Infinity});

    const Point screen = owner->ClientToScreen(position);
    const LONG sx = LONG(std::lround(screen.x)), sy = LONG(std::lround(screen.y));
    const float scale = owner->Dpi() / 96.0f;
    // The offsets grow with the pointer, which the system scales too.
    const LONG ox = LONG(std::lround(float(options_.offsetX) * scale));
    const LONG oy = LONG(std::lround(float(options_.offsetY) * scale));
    // The pointer offsets are scaled from DIPs as well: at 144 DPI the scale is 1.5, so offsets 12
    // and 20 become 18 and 30 pixels.
    const RECT anchor = {sx + ox, sy, sx + ox, sy + oy};
    // Rounded up so the popup never cuts off the measured content.
    const SIZE pixels = {LONG(std::ceil(size.width * scale)), LONG(std::ceil(size.height * scale))};
    const POINT at = PlacePopup(anchor, pixels, false);
    popup_->ShowAt(owner->Handle(), at.x, at.y, options_.maxWidth);
    popup_->Paint();
    shown_ = true;
    text_ = text;
    // The tip hides itself after TooltipDisplaySeconds for this text, measured from this Show.
    root->SetTimer(
        TooltipDisplaySeconds(options_, text), [this] { Hide(); }, false);
}

void Presenter::Hide() {
    // Dismiss is called only when a tip is up; text_ is cleared either way.
    if (shown_ && popup_) popup_->Dismiss();
    shown_ = false;
    text_.clear();
}

// Which window each presenter serves. The host's callback owns the presenter, so an entry ends
// with its window (the window drops the callback when it is destroyed) or when it is replaced.
struct Entry {
    AliveGuard window;
    std::weak_ptr<Presenter> presenter;
};

std::vector<Entry>& Presenters() {
    // Allocated and never freed, so the vector outlives static destruction.
    static auto* entries = new std::vector<Entry>;
    return *entries;
}

void Prune() {
    // Drops entries whose window is gone or whose presenter was released with the window's
    // callback.
    std::erase_if(Presenters(), [](const Entry& e) { return !e.window.Alive() || e.presenter.expired(); });
}

} // namespace

double TooltipDisplaySeconds(const TooltipOptions& options, const std::wstring& text) {
    // Characters, not UTF-16 units: a surrogate pair is one.
    const auto characters =
        std::count_if(text.begin(), text.end(), [](wchar_t c) { return c < 0xDC00 || c > 0xDFFF; });
    // With the default base of 4 seconds, the cap is reached at 520 characters.
    return std::min(30.0, options.displaySeconds + 0.05 * double(characters));
}

void InstallTooltips(Window& window, const TooltipOptions& options) {
    // Only the callback holds the presenter strongly; the registry keeps a weak_ptr. Replacing or
    // dropping the callback therefore ends the presenter.
    auto presenter = std::make_shared<Presenter>(window, options);
    window.SetTooltipPresenter([presenter](Widget* widget, const std::wstring& text, Point position) {
        // A null widget or empty text hides the tip.
        if (widget && !text.empty())
            presenter->Show(text, position);
        else
            presenter->Hide();
    });
    // Pruning before each insertion keeps dead entries from piling up across installs.
    Prune();
    Presenters().push_back({window.Guard(), presenter});
}

size_t LiveTooltipPresenters() {
    // Pruned first, so the count covers only live presenters on live windows.
    Prune();
    return Presenters().size();
}

} // namespace Zembra::Widget::Input
