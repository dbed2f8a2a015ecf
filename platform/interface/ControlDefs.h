// Small types shared by the controls: borders, orientations, the control
// values and the scroll bar's size.
#pragma once

#include "platform/support/SupportDefs.h"

enum border_style : int32 {
    B_PLAIN_BORDER = 0,
    B_FANCY_BORDER = 1,
    B_NO_BORDER = 2,
};

enum orientation : int32 {
    B_HORIZONTAL = 0,
    B_VERTICAL = 1,
};

// BControl values of two-state controls (and of a button while pressed).
enum : int32 {
    B_CONTROL_OFF = 0,
    B_CONTROL_ON = 1,
};

constexpr float B_V_SCROLL_BAR_WIDTH = 14;
constexpr float B_H_SCROLL_BAR_HEIGHT = 14;
