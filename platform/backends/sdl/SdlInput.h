// Turning SDL's keyboard and mouse events into the window server's input.
// Kept apart from the window so that the translation can be checked with
// made-up events, without a display.
#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "platform/server/Backend.h"

// Where the virtual screen lies in the SDL window: pixel for pixel, or scaled
// down (aspect kept) and centred when the window is smaller or full screen.
struct ScreenPlacement {
    int32 screenWidth = 0, screenHeight = 0;
    SDL_Rect dest{0, 0, 0, 0}; // in window pixels
    // Window pixels per point of SDL's event coordinates (above 1 on a
    // scaled high-DPI desktop).
    float pixelsPerPoint = 1;

    // [any thread] Centred in a window of that size; scaled only if it does
    // not fit.
    static ScreenPlacement Fit(int32 screenWidth, int32 screenHeight, int32 windowWidth, int32 windowHeight);
    bool Scaled() const { return dest.w != screenWidth || dest.h != screenHeight; }
    // A window point (SDL's event coordinates) in screen coordinates,
    // clamped onto the screen.
    BPoint ToScreen(int32 windowX, int32 windowY) const;
};

// The server's buttons (B_PRIMARY_MOUSE_BUTTON ...) for SDL's button mask.
uint32 ButtonsFromSdl(uint32 sdlMask);
// The server's modifiers (B_SHIFT_KEY ...) for SDL's.
uint32 ModifiersFromSdl(uint16 sdlMods);
// The bytes a key sends that has no text of its own (arrows, return, ...),
// or "" for keys whose text SDL's text input gives.
// A function key (F1 ... F12, Print, Scroll Lock, Pause) sends
// B_FUNCTION_KEY alone; its key code tells which.
std::string SpecialKeyBytes(SDL_Keycode key);
// The platform's code for the key at `scancode` (B_F1_KEY ...), whatever the
// layout makes it type; 0 for a key the platform does not number.
int32 KeyCodeOf(SDL_Scancode scancode);

// [server thread] Gathers each drop of files from another program: its
// SDL_DROPBEGIN, an SDL_DROPFILE for each file (in the order the other
// program gave them), its SDL_DROPCOMPLETE. Dropped text is no file and is
// left out.
class SdlDropCollector {
public:
    struct Drop {
        uint32 windowId = 0; // SDL's window id; 0 when SDL did not say
        std::vector<std::string> paths;
    };
    ~SdlDropCollector();
    // Takes one drop event (and frees the text SDL gave with it); answers
    // true with the whole drop when it completes a drop of files.
    bool Take(const SDL_DropEvent& event, Drop* drop);

private:
    std::map<uint32, std::vector<std::string>> fPending; // by window
};

// [server thread] Where the pointer is in SDL window `windowId`, in its
// event coordinates (points), asked of the display: during a drag from
// another program the window sees no motion. False without a display or
// such a window.
bool sdl_pointer_in_window(uint32 windowId, int32* x, int32* y);

// [server thread] Translates one batch of events as SDL_PollEvent gave them.
// A printable key's bytes come from the SDL_TEXTINPUT that follows its key
// press (so the keyboard layout decides); its release sends the same bytes.
// Files dropped from another program go to the sink as one drop at the
// pointer's place on the screen.
class SdlInputTranslator {
public:
    // Feeds `sink` with everything in `events`; the window's placement maps
    // pointer positions. Sets `exposed` when the window must be repainted
    // (uncovered or resized).
    void Translate(const std::vector<SDL_Event>& events, const ScreenPlacement& placement, InputSink* sink,
                   bool* exposed);

private:
    void KeyPressed(const SDL_KeyboardEvent& key, const SDL_Event* next, InputSink* sink);
    void KeyReleased(const SDL_KeyboardEvent& key, InputSink* sink);

    uint32 fButtons = 0;
    std::map<SDL_Scancode, std::string> fHeld; // bytes each held key sent
    int32 fPointerX = 0, fPointerY = 0;        // the last motion's, in points
    SdlDropCollector fDrops;
};
