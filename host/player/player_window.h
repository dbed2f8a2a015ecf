// The player's own window: what is playing (title or file name, track n/N,
// elapsed and total time), play/pause, next and "Visuals..." (the engine's
// configure). In it, space pauses and plays, n goes to the next file and q
// quits.
#pragma once

#include <functional>
#include <string>

#include "host/player/feeder.h"
#include "platform/interface/Window.h"

class BButton;
class BView;

namespace vxplay {

inline constexpr const char* kPlayerWindowTitle = "vxplay";

// What the window shows for a song: "Title" or "Artist - Title" from the
// tags, else the file's name.
std::string SongName(const Song& song);
// "m:ss" (or "h:mm:ss"); "-:--" for a negative count.
std::string ClockText(int64 seconds);

class PlayerWindow final : public BWindow {
public:
    // What the buttons and keys do; each is called on the window's thread.
    struct Actions {
        std::function<void(bool paused)> setPaused;
        std::function<void()> next;
        std::function<void()> visuals;
        // The user closed the window or pressed q: the player winds down.
        std::function<void()> closed;
        // [feeder thread] A new song started: for the display's title.
        std::function<void(const std::string& name)> songStarted;
    };

    // [host thread] Placed along the bottom of `screen`, clear of the engine
    // window's frame, hidden until Show(). Without `playback` (a script
    // drives playback) play/pause, next and their keys do nothing.
    PlayerWindow(BRect screen, Actions actions, bool playback);

    // [any thread] The content area for a screen of that frame.
    static BRect FrameFor(BRect screen);

    // [any thread] Shows what plays; only posts. The window refuses to quit
    // on its own (see QuitRequested), so it outlives the feeder that calls
    // this.
    void ShowSong(const NowPlaying& now);
    // [any thread] Shows a live source (a capture device) by its name.
    void ShowSong(const std::string& name);

    // [window thread]
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

private:
    void TogglePause();

    Actions fActions;
    bool fPlayback;
    BView* fSong; // the song's name, track and times
    BButton* fPlayPause;
    BButton* fNext;
    bool fPaused = false;
};

} // namespace vxplay
