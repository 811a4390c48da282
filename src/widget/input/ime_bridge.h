// What the text box tells the system's input method, behind an interface so that tests can watch
// it.
#pragma once

#include <windows.h>

namespace Zembra::Widget::Input {

class IImeBridge {
public:
    virtual ~IImeBridge() = default;
    // The input method drops the composition it holds for the window, so that it never commits
    // text the box has already taken or discarded.
    virtual void CancelComposition(HWND window) = 0;
};

// Through the window's input context (imm32).
class SystemImeBridge : public IImeBridge {
public:
    // The one instance of the process.
    static SystemImeBridge& Instance();

    void CancelComposition(HWND window) override;
};

} // namespace Zembra::Widget::Input
