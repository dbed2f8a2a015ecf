// What a direct window is told of the frame buffer: the server fills it in,
// BDirectWindow::DirectConnected receives it.
#pragma once

#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

// buffer_state: the low four bits say what happens, the higher bits what changed.
enum : uint32 {
    B_DIRECT_MODE_MASK = 0xF,
    B_DIRECT_START = 0,
    B_DIRECT_STOP = 1,
    B_DIRECT_MODIFY = 2,

    B_CLIPPING_MODIFIED = 0x10,
    B_BUFFER_RESIZED = 0x20,
    B_BUFFER_MOVED = 0x40,
    B_BUFFER_RESET = 0x80,
};
typedef uint32 direct_buffer_state;

// driver_state
enum : uint32 {
    B_DRIVER_CHANGED = 0x1,
    B_MODE_CHANGED = 0x2,
};
typedef uint32 direct_driver_state;

enum buffer_orientation : int32 {
    B_BUFFER_TOP_TO_BOTTOM = 0,
    B_BUFFER_BOTTOM_TO_TOP = 1,
};

enum buffer_layout : int32 {
    B_BUFFER_NONINTERLEAVED = 1,
};

// What DirectConnected receives. Screen coordinates address the frame buffer
// directly: pixel (x, y) starts at bits + y * bytes_per_row + x * bits_per_pixel / 8.
// The record is followed by clip_list_count rectangles in clip_list (the array
// runs past its declared length); all of it is valid during the call only.
struct direct_buffer_info {
    direct_buffer_state buffer_state;
    direct_driver_state driver_state;
    void* bits;     // the screen's pixel (0, 0)
    void* pci_bits; // the same
    int32 bytes_per_row;
    uint32 bits_per_pixel; // 8, 16 (also for the 15-bit spaces) or 32
    color_space pixel_format;
    buffer_layout layout;
    buffer_orientation orientation;
    uint32 _reserved[9];
    uint32 _dd_type_;
    uint32 _dd_token_;
    uint32 clip_list_count;      // visible rectangles; 0 when nothing is visible
    clipping_rect window_bounds; // the content area (may reach past the screen)
    clipping_rect clip_bounds;   // the smallest rectangle around the clip list
    clipping_rect clip_list[1];  // disjoint, inside the screen and window_bounds
};
