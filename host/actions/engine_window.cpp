/*
 * Finds the engine's direct window afresh on each call among the window server's shown windows, so
 * no pointer to it is kept between calls. The queries and the full-screen switch share that
 * search. The switch only posts a message, so the mode changes later, when the window handles it.
 * ReadEnginePicture builds on them: it gives black while the switch is pending, and reads the real
 * picture on a later call.
 */
#include "host/actions/engine_window.h"

#include "host/actions/screen_picture.h"
#include "host/actions/script_runner.h"
#include "platform/automation/Automation.h"
#include "platform/game/DirectWindow.h"
#include "platform/server/WindowServer.h"

namespace vxplay {

namespace {

// The engine window takes 'FULL' to switch full screen (its f key).
constexpr uint32 kEngineFullScreen = make_type_code('F', 'U', 'L', 'L');

// The engine window lives as long as the engine, which outlives every caller
// here (the player destroys it only after feeding and the windows' keys end).
BDirectWindow* ShownEngineWindow() {
    WindowServer& server = WindowServer::Get();
    for (BWindow* window : server.ShownWindows()) {
        std::string title;
        auto* direct = dynamic_cast<BDirectWindow*>(window);
        // The class is tested before the title, so a window of another kind with the same title is
        // passed over.
        if (direct != nullptr && server.WindowInfo(window, &title, nullptr) && title == kEngineWindowTitle)
            return direct;
    }
    return nullptr;
}

} // namespace

bool EngineWindowShown() {
    return ShownEngineWindow() != nullptr;
}

bool EngineFullScreen() {
    BDirectWindow* window = ShownEngineWindow();
    return window != nullptr && window->IsFullScreen();
}

// False covers three cases: no shown window, a window already in the wanted mode, and a message
// that could not be posted.
bool SetEngineFullScreen(bool fullScreen) {
    BDirectWindow* window = ShownEngineWindow();
    if (window == nullptr || window->IsFullScreen() == fullScreen)
        return false;
    return window->PostMessage(kEngineFullScreen) == B_OK;
}

std::string ReadEnginePicture(Automation& automation, int32 width, int32 height, std::vector<uint8>* rgb) {
    const bool shown = EngineWindowShown();
    if (!shown || SetEngineFullScreen(true)) {
        if (shown && automation.WaitForIdle() != B_OK)
            return "the engine window did not settle into full screen";
        // Three zero bytes per pixel: 640 x 480 gives 921600 bytes of black.
        rgb->assign(size_t(width) * size_t(height) * 3, 0);
        return "";
    }
    int32 shownWidth = 0, shownHeight = 0;
    if (std::string fault = ReadWindowPicture(automation, kEngineWindowTitle, rgb, &shownWidth, &shownHeight);
        !fault.empty())
        return fault;
    // The reading is cut to the screen's edges, so a smaller screen mode ends here too. `rgb`
    // already holds the picture that was read.
    if (shownWidth != width || shownHeight != height)
        return "the engine's picture is " + std::to_string(shownWidth) + "x" + std::to_string(shownHeight) +
               " in full screen, not " + std::to_string(width) + "x" + std::to_string(height);
    return "";
}

} // namespace vxplay
