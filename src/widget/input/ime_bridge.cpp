/*
 * Cancels a window's input-method composition through imm32.
 */
#include "widget/input/ime_bridge.h"

#include <imm.h>

namespace Zembra::Widget::Input {

SystemImeBridge& SystemImeBridge::Instance() {
    static SystemImeBridge instance;
    return instance;
}

void SystemImeBridge::CancelComposition(HWND window) {
    if (!window) return;
    HIMC context = ImmGetContext(window);
    if (!context) return;
    // Clears the composition string, and releases the context it got.
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ImmReleaseContext(window, context);
}

} // namespace Zembra::Widget::Input
