#include "platform/interface/Screen.h"

#include <cmath>

#include "platform/graphics/Palette.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/server/WindowServer.h"

BScreen::BScreen(screen_id id) : fValid(id == B_MAIN_SCREEN_ID) {
    if (fValid)
        WindowServer::Get();
}

BScreen::BScreen(BWindow*) : BScreen(B_MAIN_SCREEN_ID) {}

color_space BScreen::ColorSpace() const {
    return fValid ? WindowServer::Get().ScreenSpace() : B_NO_COLOR_SPACE;
}

BRect BScreen::Frame() const {
    if (!fValid)
        return BRect();
    WindowServer& server = WindowServer::Get();
    return BRect(0, 0, float(server.ScreenWidth() - 1), float(server.ScreenHeight() - 1));
}

status_t BScreen::WaitForRetrace() {
    return WaitForRetrace(B_INFINITE_TIMEOUT);
}

// The clock ticks at whole multiples of its period since the time base, so
// every waiter wakes at the same tick whatever the server is doing.
status_t BScreen::WaitForRetrace(bigtime_t timeout) {
    if (!fValid)
        return B_ERROR;
    WindowServer& server = WindowServer::Get();
    // Whatever a direct window wrote before waiting is a finished frame.
    server.DirectFrameDrawn(nullptr);
    const float rate = server.RetraceRate();
    if (!(rate > 0))
        return B_ERROR;
    const bigtime_t period = std::max<bigtime_t>(1, bigtime_t(std::llround(1e6 / rate)));
    const bigtime_t now = system_time();
    const bigtime_t tick = (now / period + 1) * period;
    if (timeout < tick - now) {
        if (timeout > 0)
            snooze(timeout);
        return B_TIMED_OUT;
    }
    snooze(tick - now);
    return B_OK;
}

uint8 BScreen::IndexForColor(rgb_color color) const {
    return palette_index_for_color(color.red, color.green, color.blue);
}

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8) const {
    return palette_index_for_color(red, green, blue);
}

rgb_color BScreen::ColorForIndex(uint8 index) const {
    return system_palette()[index];
}

rgb_color BScreen::DesktopColor() const {
    return ui_color(B_DESKTOP_COLOR);
}
