// Modal dialogs over an owner window, a builder for simple ones, and the toolkit's message boxes.
#pragma once

#include "platform/liveness.h"
#include "widget/core/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zembra::Widget {

class Button;
class Stack;

class Dialog : public Window {
public:
    // A dialog whose content the caller sets as the root.
    Dialog();
    // The builder: a message area above a row of buttons, contentWidth DIPs wide.
    explicit Dialog(float contentWidth);
    ~Dialog() override;

    // Shows the dialog over owner (disabled meanwhile) and runs the loop until EndModal; returns the
    // result, 2 when the dialog was closed, destroyed or could not be made. The dialog is hidden
    // afterwards and may be shown again.
    int32_t ShowModal(HWND owner);
    void SetDefaultButton(Button* button);
    void SetCancelButton(Button* button);
    Button* DefaultButton() const;
    Button* CancelButton() const;
    bool IsModal() const { return modal_; }

    // icon: 0 none, 1 information, 2 warning, 3 error, 4 question.
    void AddMessage(const std::wstring& text, int32_t icon);
    // Clicking the button ends the dialog with resultId.
    Button* AddButton(const std::wstring& text, int32_t resultId, bool isDefault, bool isCancel,
                      int32_t style = 0);
    // Creates the window with the application's look and tooltips, then ShowModal.
    int32_t Run(HWND owner, const std::wstring& title);
    Stack* Content() const { return content_; }
    Stack* ButtonRow() const { return buttonRow_; }

    bool OnUnhandledKeyDown(const KeyEvent& e) override;
    void EndModal(int32_t result) override;
    // A screen reader announces the window as a dialog.
    Zembra::Widget::Role WindowRole() override { return Zembra::Widget::Role::Dialog; }

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void AdjustOptions(WindowOptions& options) override;
    uint32_t ExtraExStyle() override { return WS_EX_DLGMODALFRAME; }

private:
    // Sizes the window to its content and centres it on the owner, inside the work area.
    void Place(HWND owner);

    bool modal_ = false;
    bool endRequested_ = false;
    int32_t result_ = 2;
    HWND owner_ = nullptr;
    std::shared_ptr<Detail::WidgetLink> defaultButton_;
    std::shared_ptr<Detail::WidgetLink> cancelButton_;
    Stack* content_ = nullptr;   // in the root, when built
    Stack* buttonRow_ = nullptr; // in the root, when built
    float contentWidth_ = 0;
    Liveness alive_;
};

// A message box's button: its text, the result it ends the box with, and its roles.
struct MessageBoxButton {
    int32_t text; // a toolkit string
    int32_t result;
    bool isDefault;
    bool isCancel;
};

// buttons: 0 OK; 1 OK and Cancel; 2 Yes and No; 3 Yes, No and Cancel.
std::vector<MessageBoxButton> MessageBoxButtons(int32_t buttons, bool defaultIsSecond);
// What Ask reports for a dialog result: closing or cancelling counts as the safe answer.
int32_t MessageBoxAnswer(int32_t buttons, int32_t result);

// icon as for Dialog::AddMessage. Results: 1 OK, 2 Cancel, 6 Yes, 7 No.
int32_t Ask(HWND owner, const std::wstring& title, const std::wstring& text, int32_t buttons, int32_t icon,
            bool defaultIsSecond);
void ShowInfo(HWND owner, const std::wstring& title, const std::wstring& text);
void ShowError(HWND owner, const std::wstring& title, const std::wstring& text);

} // namespace Zembra::Widget
