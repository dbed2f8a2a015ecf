// The engine window as the player sees it from outside: found among the shown
// windows by its title, switched in and out of full screen with the message
// its own f key posts, and its picture read for a video.
#pragma once

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

class Automation;

namespace vxplay {

// [any thread that holds no window lock] Whether the engine window is shown
// and in full screen.
bool EngineWindowShown();
bool EngineFullScreen();

// [any thread that holds no window lock] Asks the engine window to go into
// (or out of) full screen, when it is shown and not so already; only posts.
// True when it asked.
bool SetEngineFullScreen(bool fullScreen);

// [any thread that holds no window lock] The engine's picture at `width` x
// `height` for a video: the engine window full screen at that size (the
// full-screen mode must be that size). Black while the engine window is not
// shown; the first call that finds it shown but not full screen switches it
// and gives black too, since the engine draws at the new size from its next
// block on. "" once done, else why not.
std::string ReadEnginePicture(Automation& automation, int32 width, int32 height, std::vector<uint8>* rgb);

} // namespace vxplay
