// A window that writes straight into the screen's frame buffer. The server
// tells it, through DirectConnected, where its content area lies in the frame
// buffer and which parts of it are visible; while connected it may write into
// those parts (and only those) from any thread, and the server never paints
// over them.
#pragma once

#include "platform/interface/Screen.h"
#include "platform/interface/Window.h"
#include "platform/server/DirectBuffer.h"
#include "platform/support/GraphicsDefs.h"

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
    // [any thread, also inside DirectConnected] The window finished writing a
    // frame into its visible part: a display shows it now. Without this call
    // a display shows what the window wrote when it next waits for a retrace
    // (BScreen::WaitForRetrace); nothing is shown on a clock of its own.
    void FrameDrawn();
    bool IsFullScreen() const;

    // [any thread] Direct access works in a window, not only full screen.
    static bool SupportsWindowMode(screen_id id = B_MAIN_SCREEN_ID);
};
