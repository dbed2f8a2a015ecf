// The player's own window: what is playing (title or file name, track n/N,
// elapsed and total time), play/pause, next and "Visuals..." (the engine's
// configure). It also answers the player's keys (player_keys.h), its own and
// those no other window took (set_unhandled_key_target), and h opens a
// window that lists them.
#pragma once

#include <functional>
#include <string>

#include "host/player/feeder.h"
#include "host/player/player_keys.h"
#include "platform/interface/Window.h"

class BButton;
class BView;

namespace vxplay {

inline constexpr const char* kPlayerWindowTitle = "vxplay";
inline constexpr const char* kKeysWindowTitle = "vxplay keys";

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
        std::function<void()> previous;
        std::function<void(int32 seconds)> seek; // on (positive) or back
        std::function<void(int32 steps)> volume; // louder (positive) or quieter
        std::function<void()> mute;              // silence, or the sound back
        std::function<void()> leaveFullScreen;
        // A song started or a key of the player was pressed: what plays, for
        // what full screen shows over the picture (the song's name, then its
        // track and times). Called with this window locked.
        std::function<void(const std::string& name, const std::string& place)> nowPlaying;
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

    // [host thread] Whether it answers the keys no other window took; off
    // before it quits.
    void TakeOtherWindowsKeys(bool take);

    // [window thread]
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

private:
    void TogglePause();
    // Does what `key` asks; false for kNone.
    bool Act(PlayerKey key);
    void ShowKeys();

    Actions fActions;
    bool fPlayback;
    BView* fSong; // the song's name, track and times
    BButton* fPlayPause;
    BButton* fNext;
    bool fPaused = false;
    BWindow* fKeys = nullptr;  // the keys window once opened; it hides on close
    std::string fName, fPlace; // what it shows of the song
};

} // namespace vxplay
