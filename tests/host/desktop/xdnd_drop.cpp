// A drag source for tests, as a file manager is one: drops files on an X
// window through the XDND protocol (enter, position, status, drop, the
// selection's text/uri-list, finished).
//
//   xdnd_drop WINDOW FILE...
//
// WINDOW is the target's X window id (as xdotool prints it). Status 0 once
// the target said it finished; 1 with one line on stderr when it refused the
// drop or did not answer within 10 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Atoms {
    Atom aware, selection, enter, position, status, drop, finished, leave, copy, uriList;
    explicit Atoms(Display* display)
        : aware(XInternAtom(display, "XdndAware", False)),
          selection(XInternAtom(display, "XdndSelection", False)),
          enter(XInternAtom(display, "XdndEnter", False)),
          position(XInternAtom(display, "XdndPosition", False)),
          status(XInternAtom(display, "XdndStatus", False)), drop(XInternAtom(display, "XdndDrop", False)),
          finished(XInternAtom(display, "XdndFinished", False)),
          leave(XInternAtom(display, "XdndLeave", False)),
          copy(XInternAtom(display, "XdndActionCopy", False)),
          uriList(XInternAtom(display, "text/uri-list", False)) {}
};

// A file URI with every byte that is not plainly safe percent-encoded.
std::string FileUri(const std::string& path) {
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
            uri += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

void Send(Display* display, Window target, Atom type, Window source, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "xdnd_drop: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Fail("usage: xdnd_drop WINDOW FILE...");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return Fail("cannot open the display");
    const Window target = Window(std::strtoul(argv[1], nullptr, 0));
    const Atoms atoms(display);
    std::string uris;
    for (int i = 2; i < argc; i++)
        uris += FileUri(argv[i]) + "\r\n";

    // The target says which version of the protocol it speaks.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, target, atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                           &data) != Success ||
        count == 0)
        return Fail("the window takes no drops (no XdndAware)");
    const long version = std::min<long>(5, long(*reinterpret_cast<Atom*>(data)));
    XFree(data);

    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, atoms.selection, source, CurrentTime);
    int x = 0, y = 0;
    {
        XWindowAttributes attributes;
        Window child;
        XGetWindowAttributes(display, target, &attributes);
        XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2,
                              attributes.height / 2, &x, &y, &child);
    }
    Send(display, target, atoms.enter, source, version << 24, long(atoms.uriList), 0, 0);
    Send(display, target, atoms.position, source, 0, (long(x) << 16) | long(y), CurrentTime,
         long(atoms.copy));

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool dropped = false;
    while (std::chrono::steady_clock::now() < end) {
        if (XPending(display) == 0) {
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            poll(&wait, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == atoms.status && !dropped) {
            if ((event.xclient.data.l[1] & 1) == 0) {
                Send(display, target, atoms.leave, source, 0, 0, 0, 0);
                return Fail("the window refused the drop");
            }
            Send(display, target, atoms.drop, source, 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (event.type == SelectionRequest) {
            // The target asks for the files.
            XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            if (request.target == atoms.uriList && request.property != None) {
                XChangeProperty(display, request.requestor, request.property, atoms.uriList, 8,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(uris.data()),
                                int(uris.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
            XCloseDisplay(display);
            return 0;
        }
    }
    return Fail(dropped ? "the window did not finish the drop" : "the window did not answer");
}
