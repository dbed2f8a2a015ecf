// The player's own window: the name of the file playing, play/pause, next
// and "Visuals..." (the engine's configure).
#pragma once

#include <functional>
#include <string>

#include "platform/interface/Window.h"

class BButton;
class BView;

namespace vxplay {

inline constexpr const char* kPlayerWindowTitle = "vxplay";

class PlayerWindow final : public BWindow {
public:
    // What the buttons do; each is called on the window's thread.
    struct Actions {
        std::function<void(bool paused)> setPaused;
        std::function<void()> next;
        std::function<void()> visuals;
        // The user closed the window: the player winds down.
        std::function<void()> closed;
    };

    // [host thread] Placed along the bottom of `screen`, clear of the engine
    // window's frame, hidden until Show(). Without `playback` (a script
    // drives playback) play/pause and next are disabled.
    PlayerWindow(BRect screen, Actions actions, bool playback);

    // [any thread] The content area for a screen of that frame.
    static BRect FrameFor(BRect screen);

    // [any thread] Shows `path`'s file name; only posts. The window refuses
    // to quit on its own (see QuitRequested), so it outlives the feeder that
    // calls this.
    void ShowSong(const std::string& path);

    // [window thread]
    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

private:
    Actions fActions;
    BView* fSong; // shows the file name
    BButton* fPlayPause;
    BButton* fNext;
    bool fPaused = false;
};

} // namespace vxplay
