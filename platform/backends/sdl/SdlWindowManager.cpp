/*
 * Asks SDL for the window's native handle and, on X11, looks for the property a window manager
 * leaves on the root window; other video systems count as managed.
 */
#include "platform/backends/sdl/SdlWindowManager.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

bool WindowManagerPresent(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return true; // nothing to tell: leave it to SDL
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        // A compliant manager names its own window on the root window.
        Display* display = info.info.x11.display;
        // True means look up only: if no client ever interned this name, no manager can have set
        // the property.
        Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &after, &data);
        // Success alone is not enough: a missing property, or one of another type, also returns
        // it, with count 0.
        bool present = status == Success && data != nullptr && count == 1;
        if (data != nullptr)
            XFree(data);
        return present;
    }
#endif
    return true;
}
