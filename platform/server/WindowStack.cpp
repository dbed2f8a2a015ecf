// The window stack: order, geometry, visible regions, activation, and what
// each direct window is to be told.
#include <algorithm>

#include "platform/kernel/OS.h"
#include "platform/server/DirectConnection.h"
#include "platform/server/InputRouter.h"
#include "platform/server/WindowServer.h"

// Keeps fStack ordered front to back and derives the rest from that order: what part of a window
// is visible, which window is active, and which pixels a direct connection may draw. A change
// follows one path: damage the old outline, change the state, damage the new outline, then
// recompute the direct states and, where focus may shift, the active window. Methods ending in
// Locked rely on the caller holding fLock, while the window operations built on them take it
// themselves. Rectangles include their right and bottom edges, so a 640 by 480 screen runs from
// 0,0 to 639,479.
clipping_rect WindowServer::ScreenRect() const {
    return {0, 0, fWidth.load() - 1, fHeight.load() - 1};
}

DecoratorGeometry WindowServer::GeometryLocked(const ServerWindow* window) const {
    return decorator_geometry(window->frame, window->look, window->flags, window->titleWidth,
                              window->fullScreen);
}

// A higher tier stays in front of a lower one. RaiseLocked uses this to place a window, and
// UpdateActiveLocked to let modal windows win and floating ones come last.
int32 WindowServer::TierOf(const ServerWindow* window) const {
    switch (window->feel) {
    case B_MODAL_APP_WINDOW_FEEL:
    case B_MODAL_SUBSET_WINDOW_FEEL:
    case B_MODAL_ALL_WINDOW_FEEL:
        return 2;
    case B_FLOATING_APP_WINDOW_FEEL:
    case B_FLOATING_SUBSET_WINDOW_FEEL:
    case B_FLOATING_ALL_WINDOW_FEEL:
        return 1;
    default:
        return 0;
    }
}

// Starts with the frame cut to the screen, then subtracts the full outline, decorations included,
// of each shown window ahead of this one in fStack. The walk stops at the window itself, since
// those behind cannot cover it. A frame spanning 0 to 99 under an outline spanning 50 to 149 keeps
// columns 0 to 49.
RectRegion WindowServer::VisibleLocked(const ServerWindow* window) const {
    RectRegion visible(window->frame);
    visible.IntersectWith(ScreenRect());
    for (const auto& other : fStack) {
        if (other.get() == window)
            break;
        if (other->shown)
            visible.Exclude(GeometryLocked(other.get()).Outer());
    }
    return visible;
}

// Windows are asked whether shown or not; having a connection is the one condition.
RectRegion WindowServer::ReservedLocked() const {
    RectRegion reserved;
    for (const auto& window : fStack) {
        if (window->connection)
            window->connection->AddReserved(fFrameBuffer.get(), &reserved);
    }
    return reserved;
}

// Adds to the pending damage and wakes the painter; nothing is painted here. Falling back to the
// bounds can enlarge the region but loses no damage: at 65 pieces it becomes one rectangle.
void WindowServer::DamageLocked(const RectRegion& screenRegion) {
    fScreenDamage.Include(screenRegion);
    // Many small pieces cost more to paint than their bounds.
    if (fScreenDamage.Rects().size() > 64)
        fScreenDamage = RectRegion(fScreenDamage.Bounds());
    fActivity++;
    Wake();
}

void WindowServer::DamageWindowLocked(const ServerWindow* window) {
    DamageLocked(GeometryLocked(window).Outer());
}

// Puts the window at the front of its own tier, before the first window of equal or lower tier.
// With tiers 2, 1, 0, 0, raising the last one moves it from index 3 to index 2. It does not touch
// activation, so callers run UpdateActiveLocked where that matters.
void WindowServer::RaiseLocked(ServerWindow* window) {
    auto it = std::find_if(fStack.begin(), fStack.end(), [&](const auto& w) { return w.get() == window; });
    if (it == fStack.end())
        return;
    // This copy keeps the window alive across the erase, which could otherwise drop the last
    // reference to it.
    std::shared_ptr<ServerWindow> keep = *it;
    const size_t oldIndex = size_t(it - fStack.begin());
    fStack.erase(it);
    const int32 tier = TierOf(window);
    auto place =
        std::find_if(fStack.begin(), fStack.end(), [&](const auto& w) { return TierOf(w.get()) <= tier; });
    // Taken before the insert, which invalidates place. Removing and reinserting at the same index
    // restores the old order, so equal indices mean that nothing changed on screen.
    const size_t newIndex = size_t(place - fStack.begin());
    fStack.insert(place, keep);
    if (newIndex != oldIndex && window->shown) {
        DamageWindowLocked(window);
        UpdateDirectLocked();
    }
}

// fActive is the current choice and fNotifiedActive the window last told that it is active.
// ActivateWindow may set fActive beforehand; this method settles the choice, posts the messages
// and leaves both fields equal.
void WindowServer::UpdateActiveLocked() {
    // Keep the active window while it is shown; else the frontmost one that
    // takes focus (floating windows only when nothing else is there).
    ServerWindow* active = fActive;
    if (active && !active->shown)
        active = nullptr;
    if (!active) {
        // The first pass skips floating windows, tier 1; the second accepts them too.
        for (int pass = 0; pass < 2 && !active; pass++) {
            for (const auto& window : fStack) {
                if (window->shown && !(window->flags & B_AVOID_FOCUS) &&
                    (pass == 1 || TierOf(window.get()) != 1)) {
                    active = window.get();
                    break;
                }
            }
        }
    }
    // Modal windows take the focus from everything below them.
    for (const auto& window : fStack) {
        // The frontmost shown modal window wins, even over a window just put into fActive.
        // B_AVOID_FOCUS is not consulted here.
        if (window->shown && TierOf(window.get()) == 2) {
            active = window.get();
            break;
        }
    }
    // Both fields must match. If ActivateWindow set fActive to a window behind a modal one that is
    // already active, the notified window is unchanged, but fActive still has to be put back.
    if (active == fNotifiedActive && active == fActive)
        return;
    // The window losing focus is told before the one gaining it. Only the tab is damaged on either
    // side, not the whole window.
    if (fNotifiedActive && fNotifiedActive != active) {
        BMessage message(B_WINDOW_ACTIVATED);
        message.AddBool("active", false);
        Post(fNotifiedActive, &message);
        DamageLocked(RectRegion(GeometryLocked(fNotifiedActive).tab));
    }
    if (active && active != fNotifiedActive) {
        BMessage message(B_WINDOW_ACTIVATED);
        message.AddBool("active", true);
        Post(active, &message);
        DamageLocked(RectRegion(GeometryLocked(active).tab));
    }
    // The time is recorded only when the active window really changed and fTakingDesktopFocus is
    // not set.
    if (active != fNotifiedActive && !fTakingDesktopFocus)
        fOwnFocusChange = system_time();
    fActive = active;
    fNotifiedActive = active;
}

// Builds each connection's wanted state from scratch and hands it over only when it differs from
// the last one, so repeated calls cost no extra updates. A window that is unregistered, hidden or
// still waiting for its first paint gets a default DirectState.
void WindowServer::UpdateDirectLocked() {
    for (const auto& window : fStack) {
        if (!window->connection)
            continue;
        DirectState wanted;
        if (window->registered && window->shown && !window->connectAfterPaint && fNative) {
            // Its own pixels, all of them its own: the desktop composites.
            wanted.connected = true;
            wanted.bounds = window->frame;
            // Without nativeViewable the window stays connected but is given no clip rectangle.
            if (window->nativeViewable)
                wanted.clip = {window->frame};
            wanted.buffer = OwnDirectBufferLocked(window.get());
            // The buffer belongs to this window alone, so the origin is the frame's top left
            // corner. The shared frame buffer below needs no such offset.
            wanted.originX = window->frame.left;
            wanted.originY = window->frame.top;
        } else if (window->registered && window->shown && !window->connectAfterPaint) {
            wanted.connected = true;
            wanted.bounds = window->frame;
            wanted.clip = VisibleLocked(window.get()).Rects();
            // Ordered by top, then left, so the list does not depend on the order in which
            // VisibleLocked produced the pieces.
            std::sort(wanted.clip.begin(), wanted.clip.end(),
                      [](const clipping_rect& a, const clipping_rect& b) {
                          return a.top != b.top ? a.top < b.top : a.left < b.left;
                      });
            wanted.buffer = fFrameBuffer;
        }
        if (!(wanted == window->connection->Wanted())) {
            fActivity++;
            window->connection->SetWanted(wanted);
        }
    }
}

// Applies a new frame with all its consequences. The outline is computed from window->frame, so it
// must be damaged once before the assignment and once after, or the old place would stay
// unpainted. An equal frame returns early, without damage or messages; a change of both place and
// size posts the move first.
void WindowServer::SetFrameLocked(ServerWindow* window, const clipping_rect& frame) {
    if (frame == window->frame)
        return;
    const bool resized = frame.right - frame.left != window->frame.right - window->frame.left ||
                         frame.bottom - frame.top != window->frame.bottom - window->frame.top;
    const bool moved = frame.left != window->frame.left || frame.top != window->frame.top;
    if (window->shown)
        DamageWindowLocked(window);
    window->frame = frame;
    if (resized) {
        // The buffer's mutex is taken while fLock is held. Code that took the two in the opposite
        // order could deadlock with this.
        std::lock_guard bufferGuard(window->buffer.mutex);
        // Edges are inclusive, hence the added one: left 10 and right 109 make 100 pixels.
        window->buffer.Resize(frame.right - frame.left + 1, frame.bottom - frame.top + 1);
    }
    if (window->shown)
        DamageWindowLocked(window);
    UpdateDirectLocked();
    if (moved) {
        BMessage message(B_WINDOW_MOVED);
        message.AddPoint("where", BPoint(float(frame.left), float(frame.top)));
        Post(window, &message);
    }
    if (resized) {
        BMessage message(B_WINDOW_RESIZED);
        // The message carries the distance between the edges, one less than the pixel count: 99
        // for a window 100 pixels wide. ResizeWindow takes its sizes the same way.
        message.AddInt32("width", frame.right - frame.left);
        message.AddInt32("height", frame.bottom - frame.top);
        Post(window, &message);
    }
}

// Keeps the size: a frame from 10 to 109 moved to left 50 ends at 149. The new rectangle is
// complete before SetFrameLocked overwrites window->frame, which f refers to.
void WindowServer::MoveLocked(ServerWindow* window, int32 left, int32 top) {
    const clipping_rect& f = window->frame;
    SetFrameLocked(window, {left, top, left + f.right - f.left, top + f.bottom - f.top});
}

void WindowServer::MoveWindow(ServerWindow* window, int32 left, int32 top) {
    std::lock_guard guard(fLock);
    if (!window->fullScreen)
        MoveLocked(window, left, top);
}

// Width and height are distances between edges, so 0 leaves one pixel, and negative values are
// raised to 0. A full screen window keeps its size.
void WindowServer::ResizeWindow(ServerWindow* window, int32 width, int32 height) {
    std::lock_guard guard(fLock);
    if (window->fullScreen)
        return;
    const clipping_rect& f = window->frame;
    SetFrameLocked(window, {f.left, f.top, f.left + std::max(width, 0), f.top + std::max(height, 0)});
}

void WindowServer::SetTitle(ServerWindow* window, const char* title) {
    std::string text = title ? title : "";
    // Measured before the lock is taken, so other threads do not wait for it.
    const float width = decorator_title_width(text);
    std::lock_guard guard(fLock);
    if (window->shown)
        DamageWindowLocked(window); // the old tab
    window->title = std::move(text);
    window->titleWidth = width;
    if (window->shown) {
        DamageWindowLocked(window);
        UpdateDirectLocked(); // the tab's width may uncover or cover others
    }
    fActivity++;
}

void WindowServer::SetLookFeelFlags(ServerWindow* window, window_look look, window_feel feel, uint32 flags) {
    std::lock_guard guard(fLock);
    // Look and flags shape the outline, so the old one must be damaged before they change.
    if (window->shown)
        DamageWindowLocked(window);
    // Any change of feel counts, even within one tier, so switching between two floating feels
    // also brings the window to the front of its tier.
    const bool tierChanged = feel != window->feel;
    window->look = look;
    window->feel = feel;
    window->flags = flags;
    if (tierChanged)
        RaiseLocked(window);
    if (window->shown) {
        DamageWindowLocked(window);
        UpdateDirectLocked();
        UpdateActiveLocked();
    }
}

clipping_rect WindowServer::Frame(ServerWindow* window) {
    std::lock_guard guard(fLock);
    return window->frame;
}

bool WindowServer::IsActive(ServerWindow* window) {
    std::lock_guard guard(fLock);
    return fActive == window && window->shown;
}

// Hidden windows ahead of it are skipped, and a hidden window is not the front one.
bool WindowServer::IsFront(ServerWindow* window) {
    std::lock_guard guard(fLock);
    for (const auto& other : fStack) {
        if (other->shown)
            return other.get() == window;
    }
    return false;
}

// Raises the window, then proposes it through fActive; UpdateActiveLocked has the last word, so a
// shown modal window keeps the focus. A B_AVOID_FOCUS window is raised without being proposed.
void WindowServer::ActivateWindow(ServerWindow* window) {
    std::lock_guard guard(fLock);
    if (!window->shown)
        return;
    RaiseLocked(window);
    if (!(window->flags & B_AVOID_FOCUS))
        fActive = window;
    UpdateActiveLocked();
}

bool WindowServer::IsFullScreen(ServerWindow* window) {
    std::lock_guard guard(fLock);
    return window->fullScreen;
}

status_t WindowServer::SetFullScreen(ServerWindow* window, bool enable) {
    std::lock_guard guard(fLock);
    if (window->fullScreen == enable)
        return B_OK;
    if (window->shown)
        DamageWindowLocked(window);
    // Used when leaving full screen, and also when entering it with neither a configured mode nor
    // a display size.
    int32 width = fWindowedWidth;
    int32 height = fWindowedHeight;
    if (enable) {
        // Saved on entering only. The early return above keeps a repeated request from overwriting
        // it with the full screen frame.
        window->windowedFrame = window->frame;
        // A configured mode wins; on a display, full screen is the display.
        int32 displayWidth, displayHeight;
        if (fConfig.fullScreenWidth > 0 && fConfig.fullScreenHeight > 0) {
            width = fConfig.fullScreenWidth;
            height = fConfig.fullScreenHeight;
        } else if (fBackend->DisplaySize(&displayWidth, &displayHeight)) {
            width = displayWidth;
            height = displayHeight;
        }
    }
    window->fullScreen = enable;
    // Must precede SetFrameLocked, because ScreenRect reads the new width and height.
    if (width != fWidth.load() || height != fHeight.load())
        ReplaceFrameBufferLocked(width, height, fSpace.load());
    SetFrameLocked(window, enable ? ScreenRect() : window->windowedFrame);
    if (enable)
        RaiseLocked(window);
    DamageLocked(RectRegion(ScreenRect()));
    UpdateDirectLocked();
    fBackend->FullScreenChanged(enable);
    Wake(); // to paint, and the backend may have read input meanwhile
    return B_OK;
}

status_t WindowServer::SetScreenMode(int32 width, int32 height, color_space space) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384 || !is_supported_color_space(space))
        return B_BAD_VALUE;
    std::lock_guard guard(fLock);
    // Remembered so that leaving full screen returns to this mode.
    fWindowedWidth = width;
    fWindowedHeight = height;
    fConfig.width = width;
    fConfig.height = height;
    fConfig.space = space;
    ReplaceFrameBufferLocked(width, height, space);
    // Full screen windows are refitted before they hear of the new mode. SetFrameLocked does not
    // reorder fStack, so the loop stays valid; RaiseLocked here would break it.
    for (const auto& window : fStack) {
        if (window->fullScreen)
            SetFrameLocked(window.get(), ScreenRect());
        BMessage message(B_SCREEN_CHANGED);
        message.AddRect("frame", BRect(0, 0, float(width - 1), float(height - 1)));
        message.AddInt32("mode", int32(space));
        Post(window.get(), &message);
    }
    UpdateDirectLocked();
    // With no thread running to collect the damage, the screen is painted at once.
    if (!fThreadRunning)
        PaintLocked(RectRegion(ScreenRect()));
    return B_OK;
}

// Connections are not told here, so callers follow up with UpdateDirectLocked. The size is stored
// before the damage is set, since ScreenRect depends on it; earlier damage is replaced because the
// whole new screen needs painting.
void WindowServer::ReplaceFrameBufferLocked(int32 width, int32 height, color_space space) {
    // The old buffer lives on in the direct windows' states until each has
    // been told about the new one.
    fFrameBuffer = std::make_shared<FrameBuffer>(width, height, space);
    fWidth = width;
    fHeight = height;
    fSpace = space;
    if (fBackend)
        fBackend->ScreenChanged(fFrameBuffer->surface);
    fScreenDamage = RectRegion(ScreenRect());
    fActivity++;
    Wake();
}
