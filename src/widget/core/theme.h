// The colours and sizes all toolkit drawing takes; each host keeps its own copy.
#pragma once

#include "widget/graphics/color.h"

#include <cstdint>

namespace Zembra::Widget {

struct Theme {
    int32_t mode = 0; // 0 light, 1 dark, 2 high contrast

    Color windowBackground, layerBackground, cardBackground;
    Color textPrimary, textSecondary, textDisabled, textOnAccent;
    Color accent, accentHover, accentPressed, accentDisabled, textOnAccentDisabled;
    Color controlFill, controlFillHover, controlFillPressed, controlFillDisabled;
    Color controlStroke, controlStrongStroke, controlStrokeDisabled;
    Color subtleFillHover, subtleFillPressed, dividerStroke;
    Color focusStrokeOuter, focusStrokeInner;
    Color success, caution, critical;

    float controlHeight = 32;
    float cornerRadius = 4;
    float buttonPaddingX = 11;
    float bodyTextSize = 14;
    float captionTextSize = 12;
    float subtitleTextSize = 20;
    float iconSize = 16;
    double stateTransitionSeconds = 0.15;

    int32_t highContrast = 0;
};

} // namespace Zembra::Widget
