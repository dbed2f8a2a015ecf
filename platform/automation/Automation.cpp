// Automation: finding things, waiting for idle, pictures of the screen.
// The input actions are in AutomationInput.cpp.
#include "platform/automation/Automation.h"

#include <atomic>
#include <cstring>

#include "platform/app/Application.h"
#include "platform/graphics/PngWriter.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/interface/interface_private.h"
#include "platform/server/WindowServer.h"

namespace {

// Depth first, in child order; hidden views (and their children) skipped.
BView* find_by_label(BView* view, const char* label) {
    if (view->IsHidden())
        return nullptr;
    // Label() may be null, so it is tested before the exact, case-sensitive comparison. The view
    // is checked ahead of its children, so an outer view wins over an inner one with the same
    // label.
    if (const char* own = view->Label(); own && std::strcmp(own, label) == 0)
        return view;
    for (int32 i = 0; i < view->CountChildren(); i++) {
        if (BView* found = find_by_label(view->ChildAt(i), label))
            return found;
    }
    return nullptr;
}

// Every looper idle; while an alert waits, the loopers waiting in its Go()
// count as idle (then only windows and the application are looked at).
bool LoopersIdle(WindowServer* server) {
    // AllIdle() counts a looper that is handling a message as busy, so one that waits in an
    // alert's Go() would hold up the wait until the alert is answered, and the click that answers
    // it could never follow an idle screen.
    if (alert_wait_count() == 0)
        return BLooper::AllIdle();
    if (!server->WindowsIdle(alert_waits_in))
        return false;
    // No application, or one already deleted, leaves nothing to wait for. IsValid() must come
    // before IsIdle(), which is called through the pointer.
    BLooper* app = be_app;
    return !app || !BLooper::IsValid(app) || app->IsIdle() || alert_waits_in(app);
}

// An empty rectangle becomes a default BRect, which callers of the frame methods read as "the
// window has no such part".
BRect to_rect(const clipping_rect& r) {
    return RectRegion::IsEmpty(r) ? BRect() : RectRegion::ToRect(r);
}

} // namespace

// Attaching makes IsActive() true and is undone once in the destructor. Get() is called only for
// its effect, so that a server exists before the first action.
Automation::Automation() {
    alert_answerer_attach();
    WindowServer::Get();
}

Automation::~Automation() {
    alert_answerer_detach();
}

bool Automation::IsActive() {
    return alert_has_answerer();
}

status_t Automation::WaitForIdle() {
    // Set once, so the timeout bounds the whole wait and not each look.
    const bigtime_t deadline = system_time() + fTimeout;
    int32 settled = 0;
    for (;;) {
        WindowServer* server = WindowServer::IfStarted();
        bool idle;
        if (server) {
            // Work can pass from a looper to the server while the loopers are being examined.
            // Asking the server on both sides of that check, and requiring the same activity
            // count, rejects a look during which something moved.
            const uint64 before = server->Activity();
            idle =
                server->IsIdle() && LoopersIdle(server) && server->IsIdle() && server->Activity() == before;
        } else {
            idle = BLooper::AllIdle();
        }
        // Twice in a row, so that a message handed on between the checks
        // (looper to server and back) is not missed.
        settled = idle ? settled + 1 : 0;
        // Looks that find idle, busy, idle, idle take the count through 1, 0, 1, 2, and the fourth
        // returns. This test precedes the deadline, so a wait that settles late still answers
        // B_OK.
        if (settled >= 2)
            return B_OK;
        if (system_time() > deadline)
            return B_TIMED_OUT;
        // Short looks: a setup is hundreds of actions, each waiting for idle
        // a few times, and the next check needs no particular gap (a looper
        // takes a message and marks itself busy under one lock).
        snooze(idle ? 50 : 100);
    }
}

std::vector<std::string> Automation::WindowTitles() {
    std::vector<std::string> titles;
    WindowServer& server = WindowServer::Get();
    for (BWindow* window : server.ShownWindows()) {
        std::string title;
        // A window the server no longer knows is left out, so the list can be shorter than
        // ShownWindows().
        if (server.WindowInfo(window, &title, nullptr))
            titles.push_back(title);
    }
    return titles;
}

// Compares the titles the server holds and takes no window lock here. With duplicate titles the
// first in the server's order, the frontmost, is returned.
BWindow* Automation::FindWindow(const char* title) {
    if (!title)
        return nullptr;
    WindowServer& server = WindowServer::Get();
    for (BWindow* window : server.ShownWindows()) {
        std::string own;
        if (server.WindowInfo(window, &own, nullptr) && own == title)
            return window;
    }
    return nullptr;
}

// Waits first, so that a window opened by the previous action can be found. On B_TIMED_OUT
// `*window` is not written, so callers must check the status before they use it.
status_t Automation::WindowByTitle(const char* title, BWindow** window) {
    if (WaitForIdle() != B_OK)
        return B_TIMED_OUT;
    *window = FindWindow(title);
    return *window ? B_OK : B_NAME_NOT_FOUND;
}

bool Automation::WaitsForAlert(BWindow* window) {
    return alert_waits_in(window);
}

// Null stands alike for a missing argument, a lock not gained within fTimeout and an unknown name.
// The lock is released before returning, so the result is valid only while the view lives.
BView* Automation::FindView(BWindow* window, const char* name) {
    if (!window || !name || BLooper::LockLooperWithTimeout(window, fTimeout) != B_OK)
        return nullptr;
    BView* view = window->FindView(name);
    window->Unlock();
    return view;
}

BView* Automation::FindViewByLabel(BWindow* window, const char* label) {
    if (!window || !label || BLooper::LockLooperWithTimeout(window, fTimeout) != B_OK)
        return nullptr;
    BView* found = nullptr;
    for (int32 i = 0; i < window->CountChildren() && !found; i++)
        found = find_by_label(window->ChildAt(i), label);
    window->Unlock();
    return found;
}

// The null title tells WindowInfo() that only the geometry is wanted. An unknown window gives the
// same default rectangle as a window without a tab.
BRect Automation::TabFrame(BWindow* window) {
    DecoratorGeometry geometry;
    return WindowServer::Get().WindowInfo(window, nullptr, &geometry) ? to_rect(geometry.tab) : BRect();
}

BRect Automation::CloseBoxFrame(BWindow* window) {
    DecoratorGeometry geometry;
    return WindowServer::Get().WindowInfo(window, nullptr, &geometry) ? to_rect(geometry.closeBox) : BRect();
}

BRect Automation::BorderFrame(BWindow* window) {
    DecoratorGeometry geometry;
    return WindowServer::Get().WindowInfo(window, nullptr, &geometry) ? to_rect(geometry.border) : BRect();
}

status_t Automation::ReadScreen(std::vector<uint8>* rgb, int32* width, int32* height) {
    if (!rgb || !width || !height)
        return B_BAD_VALUE;
    if (status_t status = WaitForIdle(); status != B_OK)
        return status;
    return WindowServer::Get().CaptureScreen(rgb, width, height);
}

// Captures the whole screen for one pixel, so callers that need many should use ReadScreen() once.
// Failure answers zero in all four components.
rgb_color Automation::PixelAt(int32 x, int32 y) {
    std::vector<uint8> rgb;
    int32 width = 0, height = 0;
    if (ReadScreen(&rgb, &width, &height) != B_OK || x < 0 || y < 0 || x >= width || y >= height)
        return make_color(0, 0, 0, 0);
    // Rows are packed at three bytes a pixel: on a screen 640 wide, (10, 2) starts at byte (2 *
    // 640 + 10) * 3 = 3870. The casts make the multiplication happen in size_t.
    const uint8* pixel = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return make_color(pixel[0], pixel[1], pixel[2]);
}

status_t Automation::Screenshot(const char* path) {
    std::vector<uint8> rgb;
    int32 width, height;
    if (status_t status = ReadScreen(&rgb, &width, &height); status != B_OK)
        return status;
    return write_png_rgb24(path, rgb.data(), width, height);
}

status_t Automation::WindowShot(const char* title, const char* path) {
    BWindow* window;
    if (status_t status = WindowByTitle(title, &window); status != B_OK)
        return status;
    // WindowByTitle() has already waited for idle, so the capture needs no wait of its own.
    std::vector<uint8> rgb;
    int32 width, height;
    if (status_t status = WindowServer::Get().CaptureWindow(window, &rgb, &width, &height); status != B_OK)
        return status;
    return write_png_rgb24(path, rgb.data(), width, height);
}
