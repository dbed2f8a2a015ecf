// The bodies of the entries whose names differ between the images (instantiate,
// destroy, window_filter, direct). Each image's own entries are one-line calls
// of these with its window class. Every entry holds the instance's window lock
// for its whole call.
#pragma once

#include "interface/plugin_interface.h"
#include "plugins/shell/PluginWindow.h"

// The image's one table; defined with the image's descriptor.
extern "C" visual_ops ops;

// When window_filter shows the own window.
enum class ShowWindow { OnEveryFrame, WhenHidden };

// [thread that adds the subscriber] One new window object, hidden, its loop running.
// The instance pointer is the window's PluginWindow part, which the shared
// entries take it for.
template <class Window> visual_ops* instantiate_window(void** data) {
    PluginWindow* window = new Window();
    *data = window;
    return &ops;
}

// [any thread] Quits the window once its lock is held; Quit deletes it.
void destroy_window(void* data);

// [separate-window render thread] Shows the window as the image wants, then draws
// one frame into it. -1 when the window cannot be locked.
template <class Window>
int32 window_filter_window(void* data, const short* frame, int32 count, ShowWindow when) {
    Window* window = static_cast<Window*>(static_cast<PluginWindow*>(data));
    if (!window->Lock())
        return B_ERROR;
    if (when == ShowWindow::OnEveryFrame || window->IsHidden())
        window->Show();
    int32 result = window->Render(frame, count);
    window->Unlock();
    return result;
}

// [render thread of the instance's cell] Draws one frame into the cell's region.
// -1 when the window cannot be locked.
template <class Window> int32 direct_window(void* data, void* bits, const short* frame, int32 count) {
    Window* window = static_cast<Window*>(static_cast<PluginWindow*>(data));
    if (!window->Lock())
        return B_ERROR;
    int32 result = window->RenderDirect(bits, frame, count);
    window->Unlock();
    return result;
}
