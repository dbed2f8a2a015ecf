// A direct window that records every DirectConnected and keeps the frame
// buffer description, as the engine does.
#pragma once

#include <condition_variable>
#include <functional>

#include "platform/game/DirectWindow.h"
#include "platform/graphics/PixelFormat.h"
#include "platform/graphics/Region.h"
#include "tests/platform/server/server_fixture.h"

// A copy of what one DirectConnected call was told, so tests can look at it after the hook has
// returned. The clip list is copied too, but bits still points into the live frame buffer.
struct DirectCall {
    uint32 state;     // buffer_state
    thread_id thread; // where the hook ran
    clipping_rect bounds;
    std::vector<clipping_rect> clip;
    uint8* bits;
    int32 bytesPerRow;
    uint32 bitsPerPixel;
    color_space format;
};

class RecordingDirectWindow : public BDirectWindow {
public:
    explicit RecordingDirectWindow(BRect frame, const char* title = "Direct")
        : BDirectWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE) {}
    // This body runs before the base destructor, so the entry marks the moment from which the
    // subclass can take no more calls.
    ~RecordingDirectWindow() override {
        if (fLog)
            fLog->Add("destroyed");
    }

    void DirectConnected(direct_buffer_info* info) override {
        // Runs before fLock is taken, so a hook that blocks does not also block Last, CallCount or
        // WaitFor on the test's thread.
        if (fHook)
            fHook(info);
        std::lock_guard guard(fLock);
        DirectCall call{info->buffer_state,
                        find_thread(nullptr),
                        info->window_bounds,
                        {},
                        static_cast<uint8*>(info->bits),
                        info->bytes_per_row,
                        info->bits_per_pixel,
                        info->pixel_format};
        call.clip.assign(info->clip_list, info->clip_list + info->clip_list_count);
        fCalls.push_back(call);
        // The state word carries the mode together with flags such as B_BUFFER_MOVED, so it is
        // masked before being compared.
        const uint32 mode = info->buffer_state & B_DIRECT_MODE_MASK;
        fConnected = mode != B_DIRECT_STOP;
        if (fLog)
            fLog->Add(mode == B_DIRECT_START ? "start" : mode == B_DIRECT_STOP ? "stop" : "modify");
        fChanged.notify_all();
    }

    // Waits (bounded) until the last call satisfies `condition`.
    bool WaitFor(const std::function<bool(const DirectCall&)>& condition, bigtime_t limit = kEventLimit) {
        std::unique_lock guard(fLock);
        // Only the newest call is tested, so a state that is quickly replaced can be missed; wait
        // for one that lasts. The condition runs with fLock held and must not call Last or
        // CallCount, which take the same non-recursive mutex.
        return fChanged.wait_for(guard, std::chrono::microseconds(limit),
                                 [&] { return !fCalls.empty() && condition(fCalls.back()); });
    }
    // Returns a copy, since a later call may reallocate fCalls. Before the first call the result
    // is zeroed, with an empty clip list.
    DirectCall Last() {
        std::lock_guard guard(fLock);
        return fCalls.empty() ? DirectCall{} : fCalls.back();
    }
    size_t CallCount() {
        std::lock_guard guard(fLock);
        return fCalls.size();
    }
    // Writes one pixel per visible position through the last clip list, as the
    // engine's copy does; `color(x, y)` gives each screen pixel's colour.
    void WritePattern(const std::function<rgb_color(int32, int32)>& color) {
        // Held for the whole pattern, so a new DirectConnected cannot record its change and return
        // while pixels are still being written through the old description.
        std::lock_guard guard(fLock);
        if (!fConnected || fCalls.empty())
            return;
        const DirectCall& call = fCalls.back();
        for (const clipping_rect& r : call.clip) {
            for (int32 y = r.top; y <= r.bottom; y++) {
                // Clip rectangles are in screen coordinates and bits is the screen's first pixel,
                // so no window offset is added. The product is taken in 64 bits.
                uint8* row = call.bits + int64(y) * call.bytesPerRow;
                for (int32 x = r.left; x <= r.right; x++)
                    write_pixel(row, x, call.format, pack_pixel(call.format, color(x, y)));
            }
        }
    }

    // Borrowed, and used as late as the destructor, so the log has to outlive the window.
    EventLog* fLog = nullptr;
    std::function<void(direct_buffer_info*)> fHook; // runs first, unlocked

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<DirectCall> fCalls;
    bool fConnected = false;
};

inline uint32 mode_of(const DirectCall& call) {
    return call.state & B_DIRECT_MODE_MASK;
}

inline RectRegion region_of(const std::vector<clipping_rect>& rects) {
    RectRegion region;
    for (const clipping_rect& r : rects)
        region.Include(r);
    return region;
}

inline clipping_rect pixels_of(BRect r) {
    return RectRegion::ToPixels(r);
}

// True when the rectangles do not overlap one another.
inline bool disjoint(const std::vector<clipping_rect>& rects) {
    // Starting j after i compares each pair once and no rectangle with itself. Empty and
    // single-element lists count as disjoint.
    for (size_t i = 0; i < rects.size(); i++) {
        for (size_t j = i + 1; j < rects.size(); j++) {
            if (RectRegion::Intersect(rects[i], rects[j], nullptr))
                return false;
        }
    }
    return true;
}
