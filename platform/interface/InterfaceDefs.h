// Constants and small types shared by windows, views, the screen and alerts.
// Values follow the original kits where programs pass them by value (the engine
// passes B_NOT_RESIZABLE | B_NOT_ZOOMABLE as 0x42).
#pragma once

#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

// Window types: a look and a feel in one value.
enum window_type : int32 {
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,
    B_FLOATING_WINDOW = 21,
};

// How the server decorates a window.
enum window_look : int32 {
    B_BORDERED_WINDOW_LOOK = 20, // a thin border, no tab
    B_NO_BORDER_WINDOW_LOOK = 19,
    B_TITLED_WINDOW_LOOK = 1,    // tab with title and close box, thin border
    B_DOCUMENT_WINDOW_LOOK = 11, // drawn as titled
    B_MODAL_WINDOW_LOOK = 3,     // border, no tab
    B_FLOATING_WINDOW_LOOK = 7,  // drawn as titled
};

// Where a window sits in the stack: normal windows below floating ones, below
// modal ones. A shown modal window takes every click of the application.
enum window_feel : int32 {
    B_NORMAL_WINDOW_FEEL = 0,
    B_MODAL_SUBSET_WINDOW_FEEL = 2,
    B_MODAL_APP_WINDOW_FEEL = 1,
    B_MODAL_ALL_WINDOW_FEEL = 3,
    B_FLOATING_SUBSET_WINDOW_FEEL = 4,
    B_FLOATING_APP_WINDOW_FEEL = 5,
    B_FLOATING_ALL_WINDOW_FEEL = 6,
};

// Window flags.
enum : uint32 {
    B_NOT_MOVABLE = 0x00000001,
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_H_RESIZABLE = 0x00000004,
    B_NOT_V_RESIZABLE = 0x00000008,
    B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
    B_NOT_CLOSABLE = 0x00000020,
    B_NOT_ZOOMABLE = 0x00000040,
    B_AVOID_FRONT = 0x00000080,
    B_NO_WORKSPACE_ACTIVATION = 0x00000100,
    B_OUTLINE_RESIZE = 0x00001000,
    B_AVOID_FOCUS = 0x00002000,
    B_NOT_MINIMIZABLE = 0x00004000,
    B_ASYNCHRONOUS_CONTROLS = 0x00080000,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};
static_assert((B_NOT_RESIZABLE | B_NOT_ZOOMABLE) == 0x42);

// Workspaces: there is one; every value means it.
constexpr uint32 B_CURRENT_WORKSPACE = 0;
constexpr uint32 B_ALL_WORKSPACES = 0xffffffff;

// View resizing modes: which of the parent's edges each of the view's edges
// follows when the parent is resized. Four nibbles: left, top, right, bottom.
enum : uint32 {
    _VIEW_LEFT_ = 1,
    _VIEW_TOP_ = 2,
    _VIEW_RIGHT_ = 3,
    _VIEW_BOTTOM_ = 4,
    _VIEW_CENTER_ = 5,
};
constexpr uint32 view_follow_mode(uint32 left, uint32 top, uint32 right, uint32 bottom) {
    return (left << 12) | (top << 8) | (right << 4) | bottom;
}
enum : uint32 {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_ALL_SIDES = view_follow_mode(_VIEW_LEFT_, _VIEW_TOP_, _VIEW_RIGHT_, _VIEW_BOTTOM_),
    B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
    B_FOLLOW_LEFT = view_follow_mode(_VIEW_LEFT_, 0, _VIEW_LEFT_, 0),
    B_FOLLOW_RIGHT = view_follow_mode(_VIEW_RIGHT_, 0, _VIEW_RIGHT_, 0),
    B_FOLLOW_LEFT_RIGHT = view_follow_mode(_VIEW_LEFT_, 0, _VIEW_RIGHT_, 0),
    B_FOLLOW_H_CENTER = view_follow_mode(_VIEW_CENTER_, 0, _VIEW_CENTER_, 0),
    B_FOLLOW_TOP = view_follow_mode(0, _VIEW_TOP_, 0, _VIEW_TOP_),
    B_FOLLOW_BOTTOM = view_follow_mode(0, _VIEW_BOTTOM_, 0, _VIEW_BOTTOM_),
    B_FOLLOW_TOP_BOTTOM = view_follow_mode(0, _VIEW_TOP_, 0, _VIEW_BOTTOM_),
    B_FOLLOW_V_CENTER = view_follow_mode(0, _VIEW_CENTER_, 0, _VIEW_CENTER_),
};
// Plug-ins built elsewhere pass these as numbers.
static_assert(B_FOLLOW_ALL_SIDES == 0x1234 && (B_FOLLOW_LEFT | B_FOLLOW_TOP) == 0x1212);

// View flags.
enum : uint32 {
    B_FULL_UPDATE_ON_RESIZE = 0x80000000u,
    B_WILL_DRAW = 0x20000000u,
    B_PULSE_NEEDED = 0x10000000u,
    B_NAVIGABLE_JUMP = 0x08000000u,
    B_FRAME_EVENTS = 0x04000000u,
    B_NAVIGABLE = 0x02000000u,
    B_SUBPIXEL_PRECISE = 0x01000000u,
    B_DRAW_ON_CHILDREN = 0x00800000u,
};

// MouseMoved transit codes.
enum : uint32 {
    B_ENTERED_VIEW = 0,
    B_INSIDE_VIEW = 1,
    B_EXITED_VIEW = 2,
    B_OUTSIDE_VIEW = 3,
};

// Mouse buttons.
enum : uint32 {
    B_PRIMARY_MOUSE_BUTTON = 0x01,
    B_SECONDARY_MOUSE_BUTTON = 0x02,
    B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// SetMouseEventMask: B_POINTER_EVENTS sends every mouse event to the view until
// the buttons are released, wherever the pointer goes.
enum : uint32 {
    B_POINTER_EVENTS = 0x00000001,
    B_KEYBOARD_EVENTS = 0x00000002,
};

// Modifier keys.
enum : uint32 {
    B_SHIFT_KEY = 0x00000001,
    B_COMMAND_KEY = 0x00000002,
    B_CONTROL_KEY = 0x00000004,
    B_CAPS_LOCK = 0x00000008,
    B_OPTION_KEY = 0x00000040,
};

// The bytes of special keys as KeyDown receives them.
enum : uint8 {
    B_BACKSPACE = 0x08,
    B_RETURN = 0x0a,
    B_ENTER = 0x0a,
    B_SPACE = 0x20,
    B_TAB = 0x09,
    B_ESCAPE = 0x1b,
    B_LEFT_ARROW = 0x1c,
    B_RIGHT_ARROW = 0x1d,
    B_UP_ARROW = 0x1e,
    B_DOWN_ARROW = 0x1f,
    B_INSERT = 0x05,
    B_DELETE = 0x7f,
    B_HOME = 0x01,
    B_END = 0x04,
    B_PAGE_UP = 0x0b,
    B_PAGE_DOWN = 0x0c,
    B_FUNCTION_KEY = 0x10,
};

// Messages the server and the interface kit send to windows and views. Codes
// of the application kit (B_KEY_DOWN, B_MOUSE_DOWN ...) are in Message.h.
enum : uint32 {
    B_WINDOW_RESIZED = make_type_code('_', 'W', 'R', 'S'),
    B_VIEW_MOVED = make_type_code('_', 'V', 'M', 'V'),
    B_VIEW_RESIZED = make_type_code('_', 'V', 'R', 'S'),
    B_MODIFIERS_CHANGED = make_type_code('_', 'M', 'C', 'H'),
};

// Drawing patterns: FillRect and friends fill with the high or the low colour.
struct pattern {
    uint8 data[8];
    constexpr bool operator==(const pattern&) const = default;
};
constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

// A view colour of B_TRANSPARENT_COLOR leaves the view's background unpainted
// before Draw.
constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
constexpr rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;

// Recorded by views; every drawing call copies (B_OP_COPY), text blends.
enum drawing_mode : int32 {
    B_OP_COPY = 0,
    B_OP_OVER = 1,
};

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

// Alerts.
enum alert_type : int32 {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT = 1,
    B_IDEA_ALERT = 2,
    B_WARNING_ALERT = 3,
    B_STOP_ALERT = 4,
};

enum button_width : int32 {
    B_WIDTH_AS_USUAL = 0,
    B_WIDTH_FIXED = 1,
    B_WIDTH_FROM_WIDEST = 2,
    B_WIDTH_FROM_LABEL = 3,
};

enum button_spacing : int32 {
    B_EVEN_SPACING = 0,
    B_OFFSET_SPACING = 1,
};
