// A window that writes straight into the screen's frame buffer. The server
// tells it, through DirectConnected, where its content area lies in the frame
// buffer and which parts of it are visible; while connected it may write into
// those parts (and only those) from any thread, and the server never paints
// over them.
#pragma once

#include "platform/interface/Screen.h"
#include "platform/interface/Window.h"
#include "platform/support/GraphicsDefs.h"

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

class BDirectWindow : public BWindow {
public:
    BDirectWindow(BRect frame, const char* title, window_type type, uint32 flags,
                  uint32 workspace = B_CURRENT_WORKSPACE);
    BDirectWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                  uint32 workspace = B_CURRENT_WORKSPACE);
    // Never calls DirectConnected: direct access was stopped when the loop
    // ended (before any subclass destructor runs).
    ~BDirectWindow() override;

    // [the window's own connection thread] Called with B_DIRECT_START when the
    // window is shown, B_DIRECT_MODIFY when its area, its visible part, the
    // frame buffer or the screen mode changes, B_DIRECT_STOP before it is
    // hidden, quit or deleted. Calls never overlap and come in that order. The
    // server keeps the frame buffer area described by the previous call
    // unchanged (and never paints over its visible part) until the hook
    // returns; nothing else in the server waits for it, so the hook may block
    // on the program's own locks. Default: nothing.
    virtual void DirectConnected(direct_buffer_info* info);

    // [any thread] Full screen: the content area covers the whole screen, with
    // no decoration, in front of the other windows, and the screen switches to
    // the configured full-screen mode size if there is one (the frame buffer
    // then changes size). Off again restores the frame and the screen. Returns
    // without waiting for DirectConnected; the change arrives as B_DIRECT_MODIFY.
    status_t SetFullScreen(bool enable);
    bool IsFullScreen() const;

    // [any thread] Direct access works in a window, not only full screen.
    static bool SupportsWindowMode(screen_id id = B_MAIN_SCREEN_ID);

private:
    friend class DirectConnection;
    void DeliverDirect(direct_buffer_info* info); // [connection thread]
};
