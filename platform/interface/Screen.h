// The virtual screen the window server shows. A BScreen is a small value made
// on the stack: constructing one starts the server if it is not running yet
// but allocates nothing once it is, and never waits for a server thread.
#pragma once

#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"
#include "platform/support/SupportDefs.h"

class BWindow;

struct screen_id {
    int32 id;
    constexpr bool operator==(const screen_id&) const = default;
};
constexpr screen_id B_MAIN_SCREEN_ID = {0};

class BScreen {
public:
    // There is one screen; any other id gives an invalid BScreen.
    explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
    explicit BScreen(BWindow* window);

    bool IsValid() const { return fValid; }
    status_t InitCheck() const { return fValid ? B_OK : B_ERROR; }
    screen_id ID() const { return fValid ? B_MAIN_SCREEN_ID : screen_id{-1}; }

    // [any thread] The screen's current pixel format and (0, 0, width - 1,
    // height - 1); read at each call, so they follow mode changes.
    color_space ColorSpace() const;
    BRect Frame() const;

    // [any thread] Blocks until the next tick of the retrace clock (B_OK). With
    // the clock off ("none"), or on an invalid screen, fails at once (B_ERROR).
    // Depends only on the clock, never on a server thread being free. With a
    // timeout shorter than the wait: B_TIMED_OUT after the timeout.
    status_t WaitForRetrace();
    status_t WaitForRetrace(bigtime_t timeout);

    // [any thread] The index of the nearest entry of the 8-bit palette (entry 0
    // black). Alpha is ignored. Never blocks.
    uint8 IndexForColor(rgb_color color) const;
    uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255) const;
    rgb_color ColorForIndex(uint8 index) const;

    rgb_color DesktopColor() const;

private:
    bool fValid;
};
