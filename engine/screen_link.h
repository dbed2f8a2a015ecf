// The screen link: where the engine's window lies in the frame buffer, as the
// window server's connection thread last described it.
//
// Owned by the engine, guarded by the connect lock: the connection thread
// writes it (DirectConnected), the frame thread reads it for every copy.
// `connected` is also read without the lock, as a hint.
#pragma once

#include <atomic>

#include "platform/game/DirectWindow.h"
#include "platform/interface/Screen.h"

struct ScreenLink {
    uint8* frameBits = nullptr; // the frame buffer's first byte
    int32 bytesPerRow = 0;
    int32 bytesPerPixel = 0;
    clipping_rect windowBounds = {0, 0, -1, -1}; // screen coordinates, inclusive
    // The window's visible rectangles (malloc'ed, clipCount of them).
    clipping_rect* clipList = nullptr;
    int32 clipCount = 0;
    std::atomic<bool> connected = false;
    // True while a frame's cell threads copy their own cells: set by the
    // frame thread for one frame while it holds the connect lock (and the data
    // lock), read by the cell threads between that frame's start and end.
    bool cellsCopy = false;
    // Made once: a BScreen per frame would take the server's lock each time.
    BScreen screen;

    // [holding the connect lock] Takes the description in `info` over: the
    // window's place, the buffer and a copy of the clip list.
    void Describe(const direct_buffer_info& info);
    // [teardown] Frees the clip list.
    void Forget();
};
