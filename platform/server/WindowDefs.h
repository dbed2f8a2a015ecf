// What the server and the interface kit both say about windows, keys and the
// pointer. Values follow the original kits where programs pass them by value
// (the engine passes B_NOT_RESIZABLE | B_NOT_ZOOMABLE as 0x42). Programs
// include InterfaceDefs.h, which includes this.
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

// Mouse buttons.
enum : uint32 {
    B_PRIMARY_MOUSE_BUTTON = 0x01,
    B_SECONDARY_MOUSE_BUTTON = 0x02,
    B_TERTIARY_MOUSE_BUTTON = 0x04,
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
    B_FUNCTION_KEY = 0x10, // the byte of F1 ... F12, Print, Scroll Lock and Pause
};

// Key codes: the "key" field of a key message names the key itself, whatever
// the layout gives it to type. A function key's bytes are B_FUNCTION_KEY
// alone, so these tell which one it was.
enum : int32 {
    B_ESCAPE_KEY = 0x01,
    B_F1_KEY = 0x02,
    B_F2_KEY = 0x03,
    B_F3_KEY = 0x04,
    B_F4_KEY = 0x05,
    B_F5_KEY = 0x06,
    B_F6_KEY = 0x07,
    B_F7_KEY = 0x08,
    B_F8_KEY = 0x09,
    B_F9_KEY = 0x0a,
    B_F10_KEY = 0x0b,
    B_F11_KEY = 0x0c,
    B_F12_KEY = 0x0d,
    B_PRINT_KEY = 0x0e,
    B_SCROLL_KEY = 0x0f,
    B_PAUSE_KEY = 0x10,
};

// Messages the server and the interface kit send to windows and views. Codes
// of the application kit (B_KEY_DOWN, B_MOUSE_DOWN ...) are in Message.h.
enum : uint32 {
    B_WINDOW_RESIZED = make_type_code('_', 'W', 'R', 'S'),
    B_VIEW_MOVED = make_type_code('_', 'V', 'M', 'V'),
    B_VIEW_RESIZED = make_type_code('_', 'V', 'R', 'S'),
    B_MODIFIERS_CHANGED = make_type_code('_', 'M', 'C', 'H'),
};
