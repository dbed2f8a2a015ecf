// Text cut to a width, for the player's one-line labels.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

namespace vxplay {

// [any thread] `text`, or as much of it as fits into `room` pixels followed by
// "...", as `width` measures strings; never cut inside a UTF-8 character.
template <typename Width> std::string FittedText(const std::string& text, float room, Width width) {
    if (width(text) <= room)
        return text;
    std::string cut = text;
    while (!cut.empty() && width(cut + "...") > room) {
        cut.pop_back();
        while (!cut.empty() && (uint8(cut.back()) & 0xC0) == 0x80)
            cut.pop_back();
    }
    return cut + "...";
}

} // namespace vxplay
