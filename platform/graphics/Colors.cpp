/*
 * Looks standard colours up in a fixed switch and shades a colour by moving its channels toward
 * black or white; neither function keeps state.
 */
#include "platform/graphics/Colors.h"

#include <algorithm>
#include <cmath>

rgb_color ui_color(color_which which) {
    switch (which) {
    case B_PANEL_BACKGROUND_COLOR:
        return {216, 216, 216, 255};
    case B_MENU_BACKGROUND_COLOR:
        return {219, 219, 219, 255};
    case B_WINDOW_TAB_COLOR:
        return {255, 203, 0, 255};
    case B_KEYBOARD_NAVIGATION_COLOR:
        return {0, 0, 229, 255};
    case B_DESKTOP_COLOR:
        return {51, 102, 152, 255};
    case B_CONTROL_TEXT_COLOR:
    case B_DOCUMENT_TEXT_COLOR:
    case B_PANEL_TEXT_COLOR:
        return {0, 0, 0, 255};
    case B_CONTROL_BACKGROUND_COLOR:
    case B_DOCUMENT_BACKGROUND_COLOR:
        return {255, 255, 255, 255};
    case B_CONTROL_BORDER_COLOR:
        return {128, 128, 128, 255};
    case B_CONTROL_HIGHLIGHT_COLOR:
        return {102, 152, 203, 255};
    case B_MENU_SELECTION_BACKGROUND_COLOR:
        return {168, 168, 168, 255};
    case B_INACTIVE_WINDOW_TAB_COLOR:
        return {232, 232, 232, 255};
    case B_WINDOW_BORDER_COLOR:
        return {184, 184, 184, 255};
    }
    // Reached when the value is none of the enumerators, as a cast from int32 can make it; the
    // answer is then opaque black.
    return {0, 0, 0, 255};
}

rgb_color tint_color(rgb_color color, float tint) {
    // NaN would fail the comparison below and end in std::lround, whose result for it is
    // unspecified.
    if (std::isnan(tint))
        return color;
    auto channel = [tint](uint8 value) {
        float result;
        // Both branches meet at 1. A channel of 216 becomes 216 x 0.853 = 184 with tint 1.147, and
        // 255 - 39 x 0.590 = 232 with tint 0.590.
        if (tint >= 1)
            result = value * (2 - std::min(tint, 2.0f)); // 2 is black
        else
            result = 255 - (255 - value) * std::max(tint, 0.0f); // 0 is white
        return uint8(std::clamp(std::lround(result), 0L, 255L));
    };
    return {channel(color.red), channel(color.green), channel(color.blue), color.alpha};
}
