// What the server needs of a window, so that it never includes the interface
// kit above it. The interface kit gives each BWindow one, and BDirectWindow one
// that also delivers DirectConnected (kept beside the window rather than as a
// base class, so BWindow's layout stays what images were built against). The
// server posts messages to the window, asks which thread runs it and whether it
// is idle, and quits it, all through the window's looper (the application kit
// sits below the server).
#pragma once

#include "platform/server/DirectBuffer.h"

class BLooper;

class WindowClient {
public:
    virtual ~WindowClient() = default;

    // [any thread] The looper that runs the window; valid while the window is
    // in the server's stack (the server asks under its lock). Never blocks.
    virtual BLooper* WindowLooper() = 0;

    // [the window's connection thread] Direct windows only: hands `info` to
    // DirectConnected. Valid for the call only.
    virtual void DeliverDirect(direct_buffer_info* info) = 0;
};
