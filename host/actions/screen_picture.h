// The pictures a script's screenshots and a render take: the whole screen, or
// one window's content area as it is on the screen.
#pragma once

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

class Automation;

namespace vxplay {

// [any thread that holds no window lock] Packed R, G, B triples once every
// window is idle. "" once done, else why not.
std::string ReadScreenPicture(Automation& automation, std::vector<uint8>* rgb, int32* width, int32* height);
// The content area of the shown window `title`, cut to the screen's edges.
std::string ReadWindowPicture(Automation& automation, const std::string& title, std::vector<uint8>* rgb,
                              int32* width, int32* height);

} // namespace vxplay
