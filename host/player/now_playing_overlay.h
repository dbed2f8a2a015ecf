// What full screen shows for a few seconds when a song starts or a key of the
// player is pressed: the song's name over its track and time, white on a
// translucent dark box in the bottom left corner of the screen. Drawn here as
// pixels for the display alone (ScreenOverlay), never into the picture.
#pragma once

#include <string>

#include "platform/server/ScreenOverlay.h"

namespace vxplay {

// How long the overlay stays.
inline constexpr bigtime_t kOverlaySeconds = 4;

// [any thread] The overlay for `name` and `place` ("2/5    1:23 / 4:56") on a
// screen of `screenWidth` x `screenHeight`, shown until `hideAt`. The box
// fits the longer line, at most the screen's width less its margins (a name
// that does not fit is cut with "..."); an empty name shows "-". Invalid
// (IsValid() false) when the screen is too small to hold the box.
ScreenOverlay NowPlayingOverlay(const std::string& name, const std::string& place, int32 screenWidth,
                                int32 screenHeight, bigtime_t hideAt);

} // namespace vxplay
