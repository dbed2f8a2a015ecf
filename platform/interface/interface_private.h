// Shared by the interface kit's own files. Platform-internal.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Region.h"
#include "platform/support/SupportDefs.h"

class BView;
class BWindow;

// [window thread] Posts the key press `message` of `window` to the
// application's key target, if any (set_unhandled_key_target).
void post_unhandled_key(BWindow* window, const BMessage* message);

// Posted to a window when some of it must be drawn again.
constexpr uint32 kUpdateMessage = make_type_code('_', 'U', 'P', 'D');

// One drawing call of a view: holds the window buffer's mutex for its life,
// with a painter clipped to the view's visible part less its children (and to
// the update being drawn), origin at the view's coordinates. On the way out it
// hands what was touched to the server (or to the update being drawn).
// Inactive (painter() null) for a view that cannot draw now.
class ViewDrawing {
public:
    explicit ViewDrawing(const BView* view);
    ~ViewDrawing();
    ViewDrawing(const ViewDrawing&) = delete;
    ViewDrawing& operator=(const ViewDrawing&) = delete;

    Painter* painter() { return fPainter.get(); }
    // The call touched `viewRect` (view coordinates; grown by a pixel for
    // rounding).
    void Touched(BRect viewRect);

private:
    BWindow* fWindow = nullptr;
    std::unique_ptr<Painter> fPainter;
    std::unique_lock<std::mutex> fBufferLock;
    RectRegion fClip; // window coordinates
    int32 fOriginX = 0;
    int32 fOriginY = 0;
    RectRegion fTouched;
};

// The part of the window `view` may draw on, window coordinates: its frame cut
// by every ancestor's, less its shown children (unless B_DRAW_ON_CHILDREN).
RectRegion view_clip_in_window(const BView* view);

class BAlert;
class BLooper;

// Loopers whose thread waits in BAlert::Go (a window showing an about box
// from its MessageReceived). Automation counts them as idle: they wait for
// the user, and their queue drains once the alert is answered. [any thread]
void alert_wait_begin(BLooper* looper, BAlert* alert);
void alert_wait_end(BLooper* looper, BAlert* alert);
bool alert_waits_in(const BLooper* looper);
int32 alert_wait_count();

// While one answers alerts (automation does, as a person at the screen would),
// Go() waits for a button even without a display instead of asking on the
// terminal. Counted, so drivers may overlap. [any thread] Never blocks.
// Used only inside the library, so not exported.
[[gnu::visibility("hidden")]] void alert_answerer_attach();
[[gnu::visibility("hidden")]] void alert_answerer_detach();
[[gnu::visibility("hidden")]] bool alert_has_answerer();
