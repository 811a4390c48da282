/*
 * Builds, sizes and runs modal dialogs. A dialog's window is created by Run or ShowModal, then
 * Place sizes it to its root's measured content and centres it on the owner. ShowModal disables
 * the owner and runs the application loop until EndModal sets endRequested_ or the dialog is
 * destroyed. The default and cancel buttons are held as widget links, and OnUnhandledKeyDown sends
 * Enter and Escape to them. The message-box helpers turn a buttons code into rows of buttons on a
 * 420-wide builder dialog and map its result through MessageBoxAnswer.
 */
#include "widget/input/dialog.h"

#include "strings/toolkit_strings.h"
#include "widget/core/application.h"
#include "widget/core/grid.h"
#include "widget/core/kit.h"
#include "widget/core/stack.h"
#include "widget/input/button.h"
#include "widget/input/label.h"
#include "widget/input/tooltip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zembra::Widget {

namespace {

// The results the header lists for Ask; 2 is also what a closed, destroyed or failed dialog
// reports.
constexpr int32_t ResultOk = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7;

Button* ButtonOf(const std::shared_ptr<Detail::WidgetLink>& link) {
    // Null when no button was set; the cast holds because only SetDefaultButton and
    // SetCancelButton fill these links, and both take a Button.
    return link ? static_cast<Button*>(link->widget) : nullptr;
}

struct MessageIcon {
    uint32_t glyph;
    int32_t colorKind;
};

// Gives each AddMessage icon kind a glyph and colour kind; any kind other than 1, 2 or 3 takes the
// default look, which shares colour kind 3 with kind 1.
MessageIcon IconFor(int32_t icon) {
    switch (icon) {
    case 1:
        return {0xE946, 3};
    case 2:
        return {0xE7BA, 5};
    case 3:
        return {0xEA39, 4};
    default:
        return {0xE897, 3};
    }
}

// Falls back to the rectangle itself when the monitor query fails, so Place then keeps the window
// inside that rectangle.
RECT WorkAreaOf(const RECT& r) {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return r;
    return info.rcWork;
}

} // namespace

Dialog::Dialog() = default;

// content_ sits above buttonRow_ in the root; the default constructor leaves both null, so
// AddMessage and AddButton do nothing on such a dialog.
Dialog::Dialog(float contentWidth) : contentWidth_(contentWidth) {
    auto root = std::make_unique<Stack>();
    root->SetVertical(true);
    root->SetSpacing(14);
    root->SetMargin({24, 20, 24, 20});
    auto content = std::make_unique<Stack>();
    content->SetVertical(true);
    content->SetSpacing(10);
    content_ = root->AddChild(std::move(content));
    auto row = std::make_unique<Stack>();
    row->SetSpacing(8);
    row->SetHorizontalAlignment(Alignment::End);
    buttonRow_ = root->AddChild(std::move(row));
    SetRoot(std::move(root));
}

Dialog::~Dialog() {
    alive_.End();
}

Button* Dialog::DefaultButton() const {
    return ButtonOf(defaultButton_);
}

Button* Dialog::CancelButton() const {
    return ButtonOf(cancelButton_);
}

void Dialog::SetDefaultButton(Button* button) {
    // The old default loses its look only when a different button replaces it; passing null clears
    // the default.
    if (Button* old = DefaultButton(); old && old != button) old->SetDefault(false);
    defaultButton_ = button ? button->Link() : nullptr;
    if (button) button->SetDefault(true);
}

void Dialog::SetCancelButton(Button* button) {
    cancelButton_ = button ? button->Link() : nullptr;
}

void Dialog::AdjustOptions(WindowOptions& options) {
    options.resizable = false;
    options.maximizable = false;
}

void Dialog::Place(HWND owner) {
    HWND hwnd = Handle();
    RECT frame = {};
    GetWindowRect(hwnd, &frame);
    if (Widget* root = Root()) {
        // Up to whole pixels: a rounded-down size cuts the last word of a wrapped line.
        const Size desired = root->Measure({Options().width, std::numeric_limits<float>::infinity()});
        // The client size is scaled and rounded up: 300.2 DIPs at scale 1.5 is 450.3, which
        // becomes 451 pixels before the frame is added from the window's own styles.
        const UINT dpi = UINT(std::lround(Dpi()));
        RECT r = {0, 0, LONG(std::ceil(desired.width * Scale())), LONG(std::ceil(desired.height * Scale()))};
        AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                                 DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), dpi);
        // Only the size changes here; the top-left stays where the window is.
        frame.right = frame.left + (r.right - r.left);
        frame.bottom = frame.top + (r.bottom - r.top);
    }
    const LONG width = frame.right - frame.left, height = frame.bottom - frame.top;
    LONG x = frame.left, y = frame.top;
    // With an explicit position, the window keeps its spot and is only resized.
    if (!Options().hasPosition) {
        RECT around = {};
        // No owner, or one whose rectangle cannot be read: centre on the primary monitor's work
        // area.
        if (!owner || !GetWindowRect(owner, &around)) {
            POINT origin = {0, 0};
            MONITORINFO info = {};
            info.cbSize = sizeof(info);
            GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info);
            around = info.rcWork;
        }
        const RECT work = WorkAreaOf(around);
        // An owner at left 100 and 800 wide with a 400-wide dialog gives x = 100 + 200 = 300; the
        // clamp then keeps it inside the owner's work area, and a dialog wider than that area is
        // pinned to its left edge.
        x = around.left + (around.right - around.left - width) / 2;
        y = around.top + (around.bottom - around.top - height) / 2;
        x = std::clamp<LONG>(x, work.left, std::max<LONG>(work.left, work.right - width));
        y = std::clamp<LONG>(y, work.top, std::max<LONG>(work.top, work.bottom - height));
    }
    SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int32_t Dialog::ShowModal(HWND owner) {
    if (!Handle()) {
        WindowOptions options = Options();
        options.owner = owner;
        // A dialog already created, by Run or an earlier ShowModal, reuses its window; a failed
        // creation reports Cancel.
        if (!Create(options)) return ResultCancel;
    }
    const HWND hwnd = Handle();
    Place(owner);
    owner_ = owner;
    modal_ = true;
    endRequested_ = false;
    result_ = ResultCancel;
    // Only an owner this dialog disabled is enabled again at the end: one already disabled belongs
    // to an outer modal loop, which still needs it locked.
    const bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);
    // Focus the caller has already placed is kept; otherwise the default button, or else whatever
    // MoveFocus(true) picks.
    if (!Focused()) {
        if (Button* button = DefaultButton())
            button->Focus(FocusReason::Programmatic);
        else
            MoveFocus(true);
    }
    ShowWindow(hwnd, Options().activateOnShow ? SW_SHOW : SW_SHOWNA);

    // Lets the loop's predicate and the code after it tell that the dialog was destroyed while the
    // loop ran.
    const AliveGuard life = alive_.Guard();
    // The loop also ends when the dialog's window is destroyed under it.
    Application::Instance().RunUntil([&] { return !life.Alive() || endRequested_; }, hwnd);
    // Only locals are used on this path, since the dialog's members are gone.
    if (!life.Alive()) {
        if (disabledOwner) EnableWindow(owner, TRUE);
        return ResultCancel;
    }
    const int32_t result = endRequested_ ? result_ : ResultCancel;
    // The owner first, so that activation goes back to it when the dialog disappears.
    if (disabledOwner) EnableWindow(owner, TRUE);
    modal_ = false;
    endRequested_ = false;
    // Hidden rather than destroyed, so ShowModal can run again on the same window.
    if (Handle()) ShowWindow(Handle(), SW_HIDE);
    return result;
}

// Outside a modal run, or once a result is pending, the call is ignored, so the first result wins.
void Dialog::EndModal(int32_t result) {
    if (!modal_ || endRequested_) return;
    result_ = result;
    endRequested_ = true;
    // Gives a loop that waits for messages one to wake on, so it checks endRequested_ again.
    if (Handle()) PostMessageW(Handle(), WM_NULL, 0, 0);
}

bool Dialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Closing a modal dialog from its close box ends it with Cancel instead of destroying the
    // window; when not modal, Window handles WM_CLOSE as usual.
    if (message == WM_CLOSE && modal_) {
        EndModal(ResultCancel);
        *result = 0;
        return true;
    }
    return Window::HandleMessage(message, wParam, lParam, result);
}

bool Dialog::OnUnhandledKeyDown(const KeyEvent& e) {
    // Only unmodified Enter and Escape are handled; Enter with no usable default button passes on,
    // while Escape always ends the dialog, through the cancel button when it is enabled.
    if (e.modifiers != 0) return false;
    if (e.key == VK_RETURN) {
        Button* button = DefaultButton();
        if (!button || !button->IsEnabled()) return false;
        button->Click();
        return true;
    }
    if (e.key == VK_ESCAPE) {
        Button* button = CancelButton();
        if (button && button->IsEnabled())
            button->Click();
        else
            EndModal(ResultCancel);
        return true;
    }
    return false;
}

// ---- Builder ----

void Dialog::AddMessage(const std::wstring& text, int32_t icon) {
    if (!content_) return;
    auto grid = std::make_unique<Grid>();
    // The text always goes to column 1, so with no icon the auto-sized column 0 stays empty.
    grid->SetColumns({AutoTrack(), StarTrack(1)});
    grid->AddRow(AutoTrack());
    grid->SetSpacing(0, 16);
    if (icon != 0) {
        const MessageIcon look = IconFor(icon);
        auto glyph = std::make_unique<Icon>(look.glyph, 32);
        glyph->SetColorKind(look.colorKind);
        glyph->SetVerticalAlignment(Alignment::Start);
        grid->AddChild(std::move(glyph), 0, 0);
    }
    auto label = std::make_unique<Label>(text, 0);
    label->SetWrap(true);
    label->SetVerticalAlignment(Alignment::Center);
    grid->AddChild(std::move(label), 0, 1);
    content_->AddChild(std::move(grid));
}

Button* Dialog::AddButton(const std::wstring& text, int32_t resultId, bool isDefault, bool isCancel,
                          int32_t style) {
    if (!buttonRow_) return nullptr;
    // A default button is drawn in style 1, whatever style was passed.
    auto button = std::make_unique<Button>(text, isDefault ? 1 : style);
    button->SetMinSize(92, 0);
    button->SetDialogResult(resultId);
    Button* added = buttonRow_->AddChild(std::move(button));
    if (isDefault) SetDefaultButton(added);
    if (isCancel) SetCancelButton(added);
    return added;
}

int32_t Dialog::Run(HWND owner, const std::wstring& title) {
    WindowOptions options;
    options.title = title;
    options.width = contentWidth_;
    // Only a starting height; Place resizes the window to its measured content before it is shown.
    options.height = 100;
    options.owner = owner;
    Kit::AdjustWindowOptions(options);
    if (!Create(options)) return ResultCancel;
    Kit::FollowThemeChoice(*this, nullptr);
    Kit::ApplyWindowIcon(Handle());
    Input::TooltipOptions tips;
    tips.maxWidth = 320;
    tips.displaySeconds = 4.0;
    tips.offsetX = 12;
    tips.offsetY = 20;
    Input::InstallTooltips(*this, tips);
    return ShowModal(owner);
}

// ---- Message boxes ----

std::vector<MessageBoxButton> MessageBoxButtons(int32_t buttons, bool second) {
    // second moves the default to the second button: with code 1, Cancel is then both default and
    // cancel; code 3 never makes Cancel the default, and any unknown code gives one OK that is
    // both.
    const int32_t ok = int32_t(ToolkitStr::Ok), cancel = int32_t(ToolkitStr::Cancel);
    const int32_t yes = int32_t(ToolkitStr::Yes), no = int32_t(ToolkitStr::No);
    switch (buttons) {
    case 1:
        return {{ok, ResultOk, !second, false}, {cancel, ResultCancel, second, true}};
    case 2:
        return {{yes, ResultYes, !second, false}, {no, ResultNo, second, true}};
    case 3:
        return {{yes, ResultYes, !second, false},
                {no, ResultNo, second, false},
                {cancel, ResultCancel, false, true}};
    default:
        return {{ok, ResultOk, true, true}};
    }
}

int32_t MessageBoxAnswer(int32_t buttons, int32_t result) {
    // A real choice passes through unchanged; only 2 is remapped, so closing a Yes/No box, which
    // has no Cancel, reports 7, and a lone OK box reports 1 however it is dismissed.
    if (result != ResultCancel) return result;
    switch (buttons) {
    case 2:
        return ResultNo;
    case 1:
    case 3:
        return ResultCancel;
    default:
        return ResultOk;
    }
}

int32_t Ask(HWND owner, const std::wstring& title, const std::wstring& text, int32_t buttons, int32_t icon,
            bool defaultIsSecond) {
    // 420 wide; the dialog lives on the stack and is destroyed when Ask returns.
    Dialog dialog(420);
    dialog.AddMessage(text, icon);
    for (const MessageBoxButton& b : MessageBoxButtons(buttons, defaultIsSecond))
        dialog.AddButton(ToolkitText(b.text), b.result, b.isDefault, b.isCancel);
    return MessageBoxAnswer(buttons, dialog.Run(owner, title));
}

void ShowInfo(HWND owner, const std::wstring& title, const std::wstring& text) {
    // Code 0 gives one OK button, so the answer carries nothing and is dropped.
    Ask(owner, title, text, 0, 1, false);
}

void ShowError(HWND owner, const std::wstring& title, const std::wstring& text) {
    Ask(owner, title, text, 0, 3, false);
}

} // namespace Zembra::Widget
