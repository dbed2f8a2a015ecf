// The standard colours and their tints: the server's decorator and the
// interface kit's views and controls draw with the same table.
#pragma once

#include "platform/support/GraphicsDefs.h"

// Standard colours the decorator, views and controls use.
enum color_which : int32 {
    B_PANEL_BACKGROUND_COLOR = 1,
    B_MENU_BACKGROUND_COLOR = 2,
    B_WINDOW_TAB_COLOR = 3,
    B_KEYBOARD_NAVIGATION_COLOR = 4,
    B_DESKTOP_COLOR = 5,
    B_CONTROL_TEXT_COLOR = 6,
    B_CONTROL_BACKGROUND_COLOR = 7,
    B_CONTROL_BORDER_COLOR = 8,
    B_CONTROL_HIGHLIGHT_COLOR = 9,
    B_DOCUMENT_BACKGROUND_COLOR = 10,
    B_DOCUMENT_TEXT_COLOR = 11,
    B_MENU_SELECTION_BACKGROUND_COLOR = 12,
    B_PANEL_TEXT_COLOR = 13,
    B_INACTIVE_WINDOW_TAB_COLOR = 14,
    B_WINDOW_BORDER_COLOR = 15,
};
// [any thread] A fixed table; never blocks.
rgb_color ui_color(color_which which);

// Shades relative to a colour, as controls draw their bevels.
constexpr float B_DARKEN_1_TINT = 1.147f;
constexpr float B_DARKEN_2_TINT = 1.295f;
constexpr float B_DARKEN_3_TINT = 1.407f;
constexpr float B_DARKEN_4_TINT = 1.555f;
constexpr float B_DARKEN_MAX_TINT = 2.0f;
constexpr float B_LIGHTEN_1_TINT = 0.590f;
constexpr float B_LIGHTEN_2_TINT = 0.385f;
constexpr float B_LIGHTEN_MAX_TINT = 0.0f;
constexpr float B_NO_TINT = 1.0f;
// [any thread] 1 keeps the colour, above 1 darkens towards black at 2, below 1
// lightens towards white at 0. Alpha is kept.
rgb_color tint_color(rgb_color color, float tint);
