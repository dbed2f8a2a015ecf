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
std::string SpecialKeyBytes(SDL_Keycode key);

// [server thread] Translates one batch of events as SDL_PollEvent gave them.
// A printable key's bytes come from the SDL_TEXTINPUT that follows its key
// press (so the keyboard layout decides); its release sends the same bytes.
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
};
