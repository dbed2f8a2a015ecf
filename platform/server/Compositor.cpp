// Damage and compositing: what windows drew goes to the screen, decorations
// are drawn, the desktop fills the rest; and the screen read back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/app/Looper.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/PixelFormat.h"
#include "platform/server/DirectConnection.h"
#include "platform/server/InputRouter.h"
#include "platform/server/WindowServer.h"

namespace {

constexpr size_t kMaxDamageRects = 32;

// Past 32 rectangles the region collapses to its bounding box. More pixels than needed are then
// repainted, but region arithmetic stays cheap however finely a window draws.
void include_bounded(RectRegion* region, const RectRegion& more) {
    region->Include(more);
    if (region->Rects().size() > kMaxDamageRects)
        *region = RectRegion(region->Bounds());
}

void to_rgb24(const Surface& surface, std::vector<uint8>* rgb) {
    rgb->resize(size_t(surface.width) * size_t(surface.height) * 3);
    for (int32 y = 0; y < surface.height; y++)
        convert_row_to_rgb24(surface.Row(y), surface.space, surface.width,
                             rgb->data() + size_t(y) * size_t(surface.width) * 3);
}

} // namespace

// A plain loop: the sanitizer intercepts memcpy whatever the attribute says.
__attribute__((no_sanitize("thread"))) void copy_frame_buffer_racy(const Surface& screen,
                                                                   uint8* destination) {
    // Whole rows are copied, padding included, so the destination needs bytesPerRow * height
    // bytes. Direct windows may write the source meanwhile, so the copy can mix two frames.
    const size_t bytes = size_t(screen.bytesPerRow) * size_t(screen.height);
    const volatile uint8* source = screen.bits;
    for (size_t i = 0; i < bytes; i++)
        destination[i] = source[i];
}

// Takes damage in the window's own coordinates; CollectWindowDamageLocked moves it to the screen.
// An empty region leaves drawnSerial alone, so it gives Sync nothing new to wait for.
void WindowServer::ReportDamage(ServerWindow* window, const RectRegion& windowRegion) {
    if (windowRegion.IsEmpty())
        return;
    std::lock_guard guard(fLock);
    include_bounded(&window->drawnDamage, windowRegion);
    window->drawnSerial++;
    fActivity++;
    Wake();
}

void WindowServer::Flush() {
    std::lock_guard guard(fLock);
    Wake();
}

// Waits until what was drawn before the call is composited. The target is read once: with
// drawnSerial at 7 on entry, compositedSerial reaching 7 is enough, even if drawing has moved on
// to 9. Unregistering the window or stopping the server thread also ends the wait. The predicate
// reads the window after sleeping, so the window must outlive the call.
void WindowServer::Sync(ServerWindow* window) {
    std::unique_lock lock(fLock);
    const uint64 target = window->drawnSerial;
    fComposited.wait(
        lock, [&] { return window->compositedSerial >= target || !window->registered || !fThreadRunning; });
}

// Marks the windows whose direct frame is to be presented. A given window is also remembered as
// one that reports its own frames; null marks the shown, connected windows that have not reported
// for themselves.
void WindowServer::DirectFrameDrawn(ServerWindow* window) {
    bool any = false;
    {
        std::lock_guard guard(fLock);
        if (window)
            window->reportsFrames = true;
        // Nothing shows the screen: nothing to wake the server for.
        if (!fBackend || !fBackend->HasDisplay())
            return;
        for (const auto& entry : fStack) {
            const bool meant = window ? entry.get() == window : !entry->reportsFrames;
            if (meant && entry->connection && entry->shown) {
                entry->directFrame = true;
                any = true;
            }
        }
    }
    // Once a frame: woken after the lock is free, the server takes it at once.
    if (any)
        Wake();
}

void WindowServer::PresentDirectFramesLocked() {
    RectRegion area;
    for (const auto& window : fStack) {
        if (!window->directFrame)
            continue;
        // Cleared before the visibility checks, so a frame from a window hidden by now is dropped
        // instead of being presented later.
        window->directFrame = false;
        // A native window with pixels of its own is presented whole. The others wrote into the
        // frame buffer, so their reserved areas are gathered for a single Present after the loop.
        if (fNative && window->ownDirect && window->shown && window->nativeViewable) {
            const Surface& own = window->ownDirect->surface;
            fBackend->PresentWindow(window->nativeId, own, {{0, 0, own.width - 1, own.height - 1}});
            continue;
        }
        if (window->connection && window->shown)
            window->connection->AddReserved(fFrameBuffer.get(), &area);
    }
    area.IntersectWith(ScreenRect());
    if (!area.IsEmpty() && fBackend)
        fBackend->Present(fFrameBuffer->surface, area.Rects());
}

void WindowServer::CollectWindowDamageLocked() {
    for (const auto& window : fStack) {
        if (window->drawnSerial == window->compositedSerial)
            continue;
        if (fNative && window->shown && !window->drawnDamage.IsEmpty() && !window->ownDirect) {
            // The buffer mutex is taken while fLock is held, here and in PaintWindowLocked, so a
            // thread holding a buffer mutex must not wait for fLock. Clipping to the surface keeps
            // the presented rectangles inside the buffer, whatever size the window had when it
            // reported them.
            std::lock_guard bufferGuard(window->buffer.mutex);
            RectRegion inBuffer = window->drawnDamage;
            inBuffer.IntersectWith(
                clipping_rect{0, 0, window->buffer.surface.width - 1, window->buffer.surface.height - 1});
            if (!inBuffer.IsEmpty())
                fBackend->PresentWindow(window->nativeId, window->buffer.surface, inBuffer.Rects());
        }
        if (window->shown && !window->drawnDamage.IsEmpty()) {
            RectRegion onScreen = window->drawnDamage;
            // From window to screen coordinates: with the frame at (100, 50), damage (0, 0)-(9, 9)
            // becomes (100, 50)-(109, 59). Parts outside the frame are then cut off.
            onScreen.OffsetBy(window->frame.left, window->frame.top);
            onScreen.IntersectWith(window->frame);
            DamageLocked(onScreen);
        }
        window->drawnDamage.MakeEmpty();
        // Caught up for hidden windows too, though they damage nothing; otherwise a Sync on one
        // would keep waiting.
        window->compositedSerial = window->drawnSerial;
    }
}

void WindowServer::PaintLocked(const RectRegion& region) {
    RectRegion todo = region;
    todo.IntersectWith(ScreenRect());
    // Direct windows write their reserved pixels themselves; painting there would overwrite their
    // content.
    todo.Exclude(ReservedLocked());
    if (todo.IsEmpty())
        return;
    const RectRegion painted = todo;
    Painter painter(fFrameBuffer->surface);
    for (const auto& window : fStack) {
        if (!window->shown)
            continue;
        const DecoratorGeometry geometry = GeometryLocked(window.get());
        const RectRegion outer = geometry.Outer();
        RectRegion part = todo;
        part.IntersectWith(outer);
        if (part.IsEmpty())
            continue;
        PaintWindowLocked(painter, window.get(), geometry, part, 0, 0);
        todo.Exclude(outer);
        if (todo.IsEmpty())
            break;
    }
    if (!todo.IsEmpty()) {
        painter.SetClip(todo.Rects());
        painter.FillRect(RectRegion::ToRect(ScreenRect()), ui_color(B_DESKTOP_COLOR));
    }
    if (fBackend)
        fBackend->Present(fFrameBuffer->surface, painted.Rects());
}

// `part` is in screen coordinates. The offset moves the clip alone; drawing still uses screen
// coordinates and relies on the painter's origin being the same (dx, dy). For a capture whose box
// starts at x = 98, content at x = 100 is clipped at 2, and the origin of -98 makes the drawing
// land there as well.
void WindowServer::PaintWindowLocked(Painter& painter, ServerWindow* window,
                                     const DecoratorGeometry& geometry, const RectRegion& part, int32 dx,
                                     int32 dy) {
    RectRegion decoration = part;
    decoration.Exclude(geometry.content);
    decoration.OffsetBy(dx, dy);
    if (!decoration.IsEmpty()) {
        painter.SetClip(decoration.Rects());
        draw_decorator(painter, geometry, window->title, fNotifiedActive == window,
                       fRouter->ClosePressed() == window);
    }
    RectRegion content = part;
    content.IntersectWith(geometry.content);
    content.OffsetBy(dx, dy);
    if (content.IsEmpty())
        return;
    painter.SetClip(content.Rects());
    // A window resized a moment ago may not have drawn its new area yet.
    painter.FillRect(RectRegion::ToRect(geometry.content), make_color(255, 255, 255));
    std::lock_guard bufferGuard(window->buffer.mutex);
    const Surface& source = window->buffer.surface;
    painter.Blit(source, 0, 0, geometry.content.left, geometry.content.top, source.width, source.height);
}

// Copies under the lock and converts after releasing it, so the slow part does not hold up the
// server. With a native backend, the pixels of windows that own theirs are added to the copy, not
// to the frame buffer.
status_t WindowServer::CaptureScreen(std::vector<uint8>* rgb, int32* width, int32* height) {
    std::vector<uint8> copy;
    Surface surface;
    {
        std::lock_guard guard(fLock);
        surface = fFrameBuffer->surface;
        copy.resize(size_t(surface.bytesPerRow) * size_t(surface.height));
        copy_frame_buffer_racy(surface, copy.data());
        if (fNative) {
            Surface target = surface;
            target.bits = copy.data();
            AddOwnDirectLocked(target, nullptr, 0, 0);
        }
    }
    // Until here `surface` still points at the live frame buffer; the conversion must read the
    // copy.
    surface.bits = copy.data();
    to_rgb24(surface, rgb);
    *width = surface.width;
    *height = surface.height;
    return B_OK;
}

// Draws the window afresh into a private bitmap instead of cropping the screen, so ordinary
// content comes out whole even when other windows cover it. An unknown client gives B_BAD_VALUE
// and leaves the outputs untouched.
status_t WindowServer::CaptureWindow(BWindow* client, std::vector<uint8>* rgb, int32* width, int32* height) {
    std::vector<uint8> screenCopy;
    Surface screen;
    std::vector<uint32> pixels;
    Surface shot;
    {
        std::lock_guard guard(fLock);
        ServerWindow* window = Find(client);
        if (!window)
            return B_BAD_VALUE;
        const DecoratorGeometry geometry = GeometryLocked(window);
        const clipping_rect box = geometry.Outer().Bounds();
        // Rectangle edges are inclusive, hence the + 1: a box from 98 to 301 is 204 pixels wide.
        shot.width = box.right - box.left + 1;
        shot.height = box.bottom - box.top + 1;
        pixels.assign(size_t(shot.width) * size_t(shot.height), 0);
        // `shot` borrows the vector's memory, so `pixels` must have its final size before this and
        // must not be resized afterwards.
        shot = Surface{reinterpret_cast<uint8*>(pixels.data()), shot.width, shot.height, shot.width * 4,
                       B_RGB32};
        Painter painter(shot);
        painter.SetOrigin(-box.left, -box.top);
        // The tab can be narrower than the border, so the box may hold corners outside the window;
        // they get the desktop color.
        painter.FillRect(RectRegion::ToRect(box), ui_color(B_DESKTOP_COLOR));
        PaintWindowLocked(painter, window, geometry, geometry.Outer(), -box.left, -box.top);
        // A connected direct window's content is what it wrote on the screen
        // (or, as a native window, into its own pixels).
        if (fNative && window->ownDirect) {
            AddOwnDirectLocked(shot, window, -box.left, -box.top);
        } else if (window->connection && window->connection->Wanted().connected) {
            screen = fFrameBuffer->surface;
            screenCopy.resize(size_t(screen.bytesPerRow) * size_t(screen.height));
            copy_frame_buffer_racy(screen, screenCopy.data());
            screen.bits = screenCopy.data();
            // The source is addressed in screen coordinates, and so is the destination, which the
            // origin shifts into the bitmap. The clip is not shifted by the origin and has to be
            // offset by hand.
            Painter direct(shot);
            direct.SetOrigin(-box.left, -box.top);
            RectRegion content(geometry.content);
            content.OffsetBy(-box.left, -box.top);
            direct.SetClip(content.Rects());
            direct.Blit(screen, geometry.content.left, geometry.content.top, geometry.content.left,
                        geometry.content.top, geometry.content.right - geometry.content.left + 1,
                        geometry.content.bottom - geometry.content.top + 1);
        }
    }
    to_rgb24(shot, rgb);
    *width = shot.width;
    *height = shot.height;
    return B_OK;
}

// The caller must hold fLock. fStack owns the result, so the pointer is good only while the window
// stays in the stack.
ServerWindow* WindowServer::Find(BWindow* client) const {
    for (const auto& window : fStack) {
        if (window->client == client)
            return window.get();
    }
    return nullptr;
}

std::vector<BWindow*> WindowServer::ShownWindows() {
    std::lock_guard guard(fLock);
    std::vector<BWindow*> windows;
    for (const auto& window : fStack) {
        if (window->shown)
            windows.push_back(window->client);
    }
    return windows;
}

bool WindowServer::WindowInfo(BWindow* client, std::string* title, DecoratorGeometry* geometry) {
    std::lock_guard guard(fLock);
    ServerWindow* window = Find(client);
    if (!window)
        return false;
    if (title)
        *title = window->title;
    if (geometry)
        *geometry = GeometryLocked(window);
    return true;
}

// Returns the frontmost shown window at the point, or null over the desktop. Tab and border count
// as part of the window.
BWindow* WindowServer::WindowAt(BPoint where) {
    std::lock_guard guard(fLock);
    // Rounding down instead of truncating keeps -0.5 at pixel -1; a cast alone would move it onto
    // pixel 0.
    const int32 x = int32(std::floor(where.x));
    const int32 y = int32(std::floor(where.y));
    for (const auto& window : fStack) {
        if (window->shown && GeometryLocked(window.get()).Outer().Contains(x, y))
            return window->client;
    }
    return nullptr;
}

// Finds a point where the window can be reached: its outer area on the screen, less the windows in
// front. Hidden, unknown or fully covered windows give false and leave `where` alone. A largest
// piece spanning x 10 to 20 and y 0 to 5 yields (15, 2), as the halves are cut to whole pixels.
bool WindowServer::VisiblePoint(BWindow* client, BPoint* where) {
    std::lock_guard guard(fLock);
    ServerWindow* window = Find(client);
    if (!window || !window->shown)
        return false;
    RectRegion visible = GeometryLocked(window).Outer();
    visible.IntersectWith(ScreenRect());
    for (const auto& other : fStack) {
        // The stack runs front to back, so windows after this one cannot cover it.
        if (other.get() == window)
            break;
        if (other->shown)
            visible.Exclude(GeometryLocked(other.get()).Outer());
    }
    if (visible.IsEmpty())
        return false;
    // The middle of the largest visible piece.
    const clipping_rect* best = &visible.Rects().front();
    // Areas are multiplied in 64 bits so that large pieces do not overflow. On a tie the earlier
    // rectangle stays.
    for (const clipping_rect& r : visible.Rects()) {
        if (int64(r.right - r.left + 1) * (r.bottom - r.top + 1) >
            int64(best->right - best->left + 1) * (best->bottom - best->top + 1))
            best = &r;
    }
    *where = BPoint(float((best->left + best->right) / 2), float((best->top + best->bottom) / 2));
    return true;
}

BWindow* WindowServer::WindowOfThread(thread_id thread) {
    std::lock_guard guard(fLock);
    for (const auto& window : fStack) {
        if (window->link->WindowLooper()->Thread() == thread)
            return window->client;
    }
    return nullptr;
}

// True when no window's looper is busy, apart from those `skip` excuses; a null `skip` excuses
// none. `skip` runs with fLock held, so it must not call back into methods that take that lock.
bool WindowServer::WindowsIdle(bool (*skip)(const BLooper*)) {
    std::lock_guard guard(fLock);
    for (const auto& window : fStack) {
        if (BLooper* looper = window->link->WindowLooper(); !looper->IsIdle() && !(skip && skip(looper)))
            return false;
    }
    return true;
}
