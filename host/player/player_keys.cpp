#include "host/player/player_keys.h"

#include <cstring>

#include "platform/interface/InterfaceDefs.h"

namespace vxplay {

PlayerKey PlayerKeyOf(const char* bytes, int32 key, uint32 modifiers) {
    if (bytes == nullptr || bytes[0] == '\0' || bytes[1] != '\0' ||
        (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0)
        return PlayerKey::kNone;
    switch (uint8(bytes[0])) {
    case ' ':
        return PlayerKey::kPlayPause;
    case 'n':
        return PlayerKey::kNext;
    case 'p':
        return PlayerKey::kPrevious;
    case B_LEFT_ARROW:
        return PlayerKey::kBack;
    case B_RIGHT_ARROW:
        return PlayerKey::kForward;
    case B_UP_ARROW:
        return PlayerKey::kLouder;
    case B_DOWN_ARROW:
        return PlayerKey::kQuieter;
    case 'm':
        return PlayerKey::kMute;
    case B_ESCAPE:
        return PlayerKey::kLeaveFullScreen;
    case 'q':
        return PlayerKey::kQuit;
    case 'h':
        return PlayerKey::kShowKeys;
    case B_FUNCTION_KEY:
        return key == B_F1_KEY ? PlayerKey::kShowKeys : PlayerKey::kNone;
    default:
        return PlayerKey::kNone;
    }
}

std::string PlayerKeysText() {
    return "space: pause or play\n"
           "n: next song\n"
           "p: previous song (after 3 s: this one from its start)\n"
           "Left, Right: 5 s back, 5 s on\n"
           "Up, Down: louder, quieter\n"
           "m: mute, or the sound back\n"
           "f: full screen, in the picture\n"
           "1 to 4: 1, 4, 16 or 64 cells, in the picture\n"
           "Escape: leave full screen\n"
           "q: quit\n"
           "h, F1: these keys\n";
}

} // namespace vxplay
