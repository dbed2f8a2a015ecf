// Automation's input actions: everything goes into the server's input queue,
// as a pointer or a keyboard would put it, and each action waits for idle.
#include <cmath>
#include <cstring>

#include "platform/automation/Automation.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/server/WindowServer.h"

namespace {

// Moves between press and release. Each one waits for idle, so a higher count makes every drag
// slower.
constexpr int32 kDragSteps = 5;

// Edges are the last pixels, not the size: a width of 800 gives a right edge of 799, and a point
// at x = 800 is off the screen.
BRect screen_frame() {
    const WindowServer& server = WindowServer::Get();
    return BRect(0, 0, float(server.ScreenWidth() - 1), float(server.ScreenHeight() - 1));
}

// A pointer cannot leave the screen, so neither can automation's.
bool on_screen(BPoint point) {
    return screen_frame().Contains(point);
}

// Rounds down to a whole pixel: edges 10 and 19 give 14, not 14.5.
BPoint middle(const BRect& r) {
    return BPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
}

// Where a person grabs the tab: just right of the close box, halfway down.
bool tab_grab_point(const DecoratorGeometry& geometry, BPoint* point) {
    if (RectRegion::IsEmpty(geometry.tab))
        return false;
    // Three pixels past the close box, or past the tab's left edge when there is no box. The
    // minimum below keeps the point on a narrow tab: a box ending at 20 and a tab ending at 21
    // give 21, not 23.
    const int32 left =
        RectRegion::IsEmpty(geometry.closeBox) ? geometry.tab.left + 3 : geometry.closeBox.right + 3;
    *point = BPoint(float(std::min(left, geometry.tab.right)),
                    float((geometry.tab.top + geometry.tab.bottom) / 2));
    return true;
}

// Bytes of the UTF-8 character starting at `text` (1 for a stray byte).
size_t character_length(const char* text) {
    // The high bits of the first byte give the length: 0xC3 shifted right by five is 6, so two
    // bytes.
    const uint8 lead = uint8(text[0]);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xe  ? 3
                    : (lead >> 3) == 0x1e ? 4
                                          : 1;
    // The terminating zero is not a continuation byte, so a character cut off by the end of the
    // string stops the loop there and counts as one byte. Nothing past the terminator is read.
    for (size_t i = 1; i < length; i++) {
        if ((uint8(text[i]) & 0xc0) != 0x80)
            return 1;
    }
    return length;
}

} // namespace

// ButtonsAt() takes zero buttons as a release, so zero is turned into button 1 here.
status_t Automation::MouseDown(BPoint screenPoint, uint32 buttons) {
    return ButtonsAt(screenPoint, buttons ? buttons : 1);
}

status_t Automation::MouseMove(BPoint screenPoint) {
    if (!on_screen(screenPoint))
        return B_BAD_VALUE;
    // Earlier input must be processed before the pointer is read, or `held` could be out of date.
    // Passing `held` on keeps a pressed button down, which is what makes the moves of Drag() a
    // drag.
    WaitForIdle();
    BPoint where;
    uint32 held;
    WindowServer::Get().GetPointer(&where, &held);
    WindowServer::Get().InjectPointer(screenPoint, held);
    return WaitForIdle();
}

// Zero releases every held button, whichever one was pressed.
status_t Automation::MouseUp(BPoint screenPoint) {
    return ButtonsAt(screenPoint, 0);
}

// The pointer first moves there with the buttons it holds, as a hand would
// move before it presses or lets go; then the buttons change in place.
status_t Automation::ButtonsAt(BPoint screenPoint, uint32 buttons) {
    if (!on_screen(screenPoint))
        return B_BAD_VALUE;
    WaitForIdle();
    BPoint where;
    uint32 held;
    WindowServer::Get().GetPointer(&where, &held);
    // Skipped when the pointer is already there, so the release in Click() injects a single
    // change, while a press elsewhere injects a move and then the press.
    if (where != screenPoint) {
        WindowServer::Get().InjectPointer(screenPoint, held);
        WaitForIdle();
    }
    WindowServer::Get().InjectPointer(screenPoint, buttons);
    return WaitForIdle();
}

status_t Automation::Click(BPoint screenPoint, uint32 buttons) {
    if (status_t status = MouseDown(screenPoint, buttons); status != B_OK)
        return status;
    return MouseUp(screenPoint);
}

status_t Automation::Click(BWindow* window, BPoint point) {
    if (!window || WaitForIdle() != B_OK)
        return B_BAD_VALUE;
    DecoratorGeometry geometry;
    if (!WindowServer::Get().WindowInfo(window, nullptr, &geometry))
        return B_BAD_VALUE;
    // With the content area at (100, 50), the window point (5, 5) becomes (105, 55) on the screen.
    // Nothing here raises the window, so a covered point needs Front() first.
    return Click(BPoint(point.x + float(geometry.content.left), point.y + float(geometry.content.top)));
}

status_t Automation::ViewCenter(BView* view, BPoint* screenPoint) {
    if (!view || !screenPoint)
        return B_BAD_VALUE;
    BWindow* window = view->Window();
    if (!window)
        return B_BAD_VALUE;
    // A timeout is passed on; any other failure to lock becomes B_BAD_VALUE.
    if (status_t status = BLooper::LockLooperWithTimeout(window, fTimeout); status != B_OK)
        return status == B_TIMED_OUT ? B_TIMED_OUT : B_BAD_VALUE;
    // The view's part inside every ancestor and the window.
    BRect visible = view->ConvertToScreen(view->Bounds());
    // Clips against each ancestor in screen coordinates, so the centre is that of the part that
    // shows: a view 0 to 100 wide in a parent 0 to 60 wide gives x = 30. Windows lying in front
    // are not considered. The lock keeps the view tree still meanwhile.
    for (BView* parent = view->Parent(); parent; parent = parent->Parent())
        visible = visible & parent->ConvertToScreen(parent->Bounds());
    visible = visible & window->Frame() & screen_frame();
    window->Unlock();
    // Rectangles that do not overlap leave an invalid intersection, as for a view scrolled out of
    // its parent.
    if (!visible.IsValid())
        return B_BAD_VALUE;
    *screenPoint = middle(visible);
    return B_OK;
}

status_t Automation::ClickView(BView* view) {
    BPoint point;
    if (status_t status = ViewCenter(view, &point); status != B_OK)
        return status;
    // ViewCenter() has released the window's lock by now. Held across the click, it would keep the
    // window's thread from handling it, and the wait for idle could not settle.
    return Click(point);
}

status_t Automation::Drag(BPoint from, BPoint to) {
    if (status_t status = MouseDown(from); status != B_OK)
        return status;
    // Starts at 1 because the press was already at `from`, and ends at t = 1 on `to`: from x = 0
    // to 10 the moves go to 2, 4, 6, 8 and 10.
    for (int32 step = 1; step <= kDragSteps; step++) {
        const float t = float(step) / kDragSteps;
        const BPoint point(std::round(from.x + (to.x - from.x) * t),
                           std::round(from.y + (to.y - from.y) * t));
        if (status_t status = MouseMove(point); status != B_OK)
            return status;
    }
    return MouseUp(to);
}

status_t Automation::Front(const char* title) {
    BWindow* window;
    if (status_t status = WindowByTitle(title, &window); status != B_OK)
        return status;
    WindowServer& server = WindowServer::Get();
    // A desktop may put another window in front just then (one that was
    // shown a moment before, or the user's click): as a person would, click
    // once more.
    for (int attempt = 0; attempt < 3; attempt++) {
        // Read afresh on each attempt, since the window may have moved or gone since the last
        // click.
        DecoratorGeometry geometry;
        if (!server.WindowInfo(window, nullptr, &geometry))
            return B_NAME_NOT_FOUND;
        // The tab where it shows (a click there never reaches a view), else
        // any part of the window that shows.
        BPoint point;
        // WindowAt() tells whether the tab point really belongs to this window or to one covering
        // it. If it is covered, or there is no tab, VisiblePoint() supplies another point; a
        // window with none cannot be clicked.
        if (!tab_grab_point(geometry, &point) || server.WindowAt(point) != window) {
            if (!server.VisiblePoint(window, &point))
                return B_NOT_ALLOWED;
        }
        if (status_t status = Click(point); status != B_OK)
            return status;
        if (window->IsFront())
            return B_OK;
    }
    return B_NOT_ALLOWED;
}

status_t Automation::MoveWindow(const char* title, float x, float y) {
    BWindow* window;
    if (status_t status = WindowByTitle(title, &window); status != B_OK)
        return status;
    DecoratorGeometry geometry;
    BPoint grab;
    if (!WindowServer::Get().WindowInfo(window, nullptr, &geometry) || !tab_grab_point(geometry, &grab))
        return B_BAD_VALUE;
    // The window is raised only if its grab point is covered. The second test is needed because
    // Front() may have clicked some other visible part, and the drag must start on this window's
    // tab.
    if (WindowServer::Get().WindowAt(grab) != window) {
        if (status_t status = Front(title); status != B_OK)
            return status;
        if (WindowServer::Get().WindowAt(grab) != window)
            return B_NOT_ALLOWED;
    }
    // The pointer travels as far as the content area must: content at (100, 80), grabbed at (110,
    // 70) and wanted at (200, 150), gives a release at (210, 140).
    const BPoint to(grab.x + x - float(geometry.content.left), grab.y + y - float(geometry.content.top));
    if (status_t status = Drag(grab, to); status != B_OK)
        return status;
    if (!WindowServer::Get().WindowInfo(window, nullptr, &geometry))
        return B_ERROR;
    // The drag can succeed as input while the window ends up elsewhere, so the result is compared
    // with the target rounded to whole pixels: 99.6 expects 100.
    return geometry.content.left == int32(std::lround(x)) && geometry.content.top == int32(std::lround(y))
               ? B_OK
               : B_ERROR;
}

status_t Automation::ClickCloseBox(const char* title) {
    BWindow* window;
    if (status_t status = WindowByTitle(title, &window); status != B_OK)
        return status;
    DecoratorGeometry geometry;
    if (!WindowServer::Get().WindowInfo(window, nullptr, &geometry) || RectRegion::IsEmpty(geometry.closeBox))
        return B_BAD_VALUE;
    // B_OK means that the click went through, not that the window closed.
    return Click(middle(RectRegion::ToRect(geometry.closeBox)));
}

status_t Automation::KeyDown(const char* bytes, uint32 modifiers) {
    if (!bytes || !*bytes)
        return B_BAD_VALUE;
    WaitForIdle();
    // Key code 0: characters are told apart by their bytes alone, unlike the keys of
    // FunctionKeyPress().
    WindowServer::Get().InjectKey(true, bytes, 0, modifiers);
    return WaitForIdle();
}

status_t Automation::KeyUp(const char* bytes, uint32 modifiers) {
    if (!bytes || !*bytes)
        return B_BAD_VALUE;
    WaitForIdle();
    WindowServer::Get().InjectKey(false, bytes, 0, modifiers);
    return WaitForIdle();
}

status_t Automation::FunctionKeyPress(int32 key, uint32 modifiers) {
    if (key < B_F1_KEY || key > B_PAUSE_KEY)
        return B_BAD_VALUE;
    // The bytes are the same for each function key, so only the key code passed beside them tells
    // one from another.
    const char bytes[] = {char(B_FUNCTION_KEY), '\0'};
    WindowServer& server = WindowServer::Get();
    WaitForIdle();
    server.InjectKey(true, bytes, key, modifiers);
    WaitForIdle();
    server.InjectKey(false, bytes, key, modifiers);
    return WaitForIdle();
}

// Each character is pressed and released before the next, and a multi-byte one is sent whole as a
// single key. An empty string sends nothing and answers B_OK.
status_t Automation::KeyPress(const char* chars, uint32 modifiers) {
    if (!chars)
        return B_BAD_VALUE;
    for (const char* c = chars; *c;) {
        const size_t length = character_length(c);
        const std::string key(c, length);
        if (status_t status = KeyDown(key.c_str(), modifiers); status != B_OK)
            return status;
        if (status_t status = KeyUp(key.c_str(), modifiers); status != B_OK)
            return status;
        c += length;
    }
    return B_OK;
}

// Keys go to the focus view of the front window, so the click has to come first.
status_t Automation::TypeText(BView* view, const char* text) {
    if (status_t status = ClickView(view); status != B_OK)
        return status;
    return KeyPress(text);
}
