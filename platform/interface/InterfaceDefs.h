// Constants and small types shared by views, the screen and alerts, and (through
// the headers below) by windows and the server. Values follow the original kits
// where programs pass them by value.
#pragma once

#include "platform/graphics/Colors.h"
#include "platform/server/WindowDefs.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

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

// SetMouseEventMask: B_POINTER_EVENTS sends every mouse event to the view until
// the buttons are released, wherever the pointer goes.
enum : uint32 {
    B_POINTER_EVENTS = 0x00000001,
    B_KEYBOARD_EVENTS = 0x00000002,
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
