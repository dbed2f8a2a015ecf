#include "platform/backends/sdl/SdlInput.h"

#include <algorithm>

#include "platform/server/WindowDefs.h"

ScreenPlacement ScreenPlacement::Fit(int32 screenWidth, int32 screenHeight, int32 windowWidth,
                                     int32 windowHeight) {
    ScreenPlacement placement;
    placement.screenWidth = screenWidth;
    placement.screenHeight = screenHeight;
    int32 width = screenWidth, height = screenHeight;
    if (screenWidth > windowWidth || screenHeight > windowHeight) {
        // The larger of the two reductions, so that both sides fit.
        if (int64(windowWidth) * screenHeight <= int64(windowHeight) * screenWidth) {
            width = windowWidth;
            height = std::max<int32>(1, int32(int64(screenHeight) * windowWidth / screenWidth));
        } else {
            height = windowHeight;
            width = std::max<int32>(1, int32(int64(screenWidth) * windowHeight / screenHeight));
        }
    }
    placement.dest = {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
    return placement;
}

BPoint ScreenPlacement::ToScreen(int32 windowX, int32 windowY) const {
    if (dest.w <= 0 || dest.h <= 0)
        return BPoint(0, 0);
    const int64 pixelX = int64(float(windowX) * pixelsPerPoint);
    const int64 pixelY = int64(float(windowY) * pixelsPerPoint);
    int64 x = (pixelX - dest.x) * screenWidth / dest.w;
    int64 y = (pixelY - dest.y) * screenHeight / dest.h;
    x = std::clamp<int64>(x, 0, screenWidth - 1);
    y = std::clamp<int64>(y, 0, screenHeight - 1);
    return BPoint(float(x), float(y));
}

uint32 ButtonsFromSdl(uint32 sdlMask) {
    uint32 buttons = 0;
    if (sdlMask & SDL_BUTTON_LMASK)
        buttons |= B_PRIMARY_MOUSE_BUTTON;
    if (sdlMask & SDL_BUTTON_RMASK)
        buttons |= B_SECONDARY_MOUSE_BUTTON;
    if (sdlMask & SDL_BUTTON_MMASK)
        buttons |= B_TERTIARY_MOUSE_BUTTON;
    return buttons;
}

uint32 ModifiersFromSdl(uint16 sdlMods) {
    uint32 modifiers = 0;
    if (sdlMods & KMOD_SHIFT)
        modifiers |= B_SHIFT_KEY;
    // The command key of the original keyboards sat where Alt is.
    if (sdlMods & KMOD_ALT)
        modifiers |= B_COMMAND_KEY;
    if (sdlMods & KMOD_CTRL)
        modifiers |= B_CONTROL_KEY;
    if (sdlMods & KMOD_CAPS)
        modifiers |= B_CAPS_LOCK;
    if (sdlMods & KMOD_GUI)
        modifiers |= B_OPTION_KEY;
    return modifiers;
}

std::string SpecialKeyBytes(SDL_Keycode key) {
    switch (key) {
    case SDLK_BACKSPACE:
        return std::string(1, char(B_BACKSPACE));
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return std::string(1, char(B_RETURN));
    case SDLK_TAB:
        return std::string(1, char(B_TAB));
    case SDLK_ESCAPE:
        return std::string(1, char(B_ESCAPE));
    case SDLK_LEFT:
        return std::string(1, char(B_LEFT_ARROW));
    case SDLK_RIGHT:
        return std::string(1, char(B_RIGHT_ARROW));
    case SDLK_UP:
        return std::string(1, char(B_UP_ARROW));
    case SDLK_DOWN:
        return std::string(1, char(B_DOWN_ARROW));
    case SDLK_INSERT:
        return std::string(1, char(B_INSERT));
    case SDLK_DELETE:
        return std::string(1, char(B_DELETE));
    case SDLK_HOME:
        return std::string(1, char(B_HOME));
    case SDLK_END:
        return std::string(1, char(B_END));
    case SDLK_PAGEUP:
        return std::string(1, char(B_PAGE_UP));
    case SDLK_PAGEDOWN:
        return std::string(1, char(B_PAGE_DOWN));
    default:
        return "";
    }
}

void SdlInputTranslator::KeyPressed(const SDL_KeyboardEvent& key, const SDL_Event* next, InputSink* sink) {
    std::string bytes = SpecialKeyBytes(key.keysym.sym);
    if (bytes.empty() && next != nullptr && next->type == SDL_TEXTINPUT)
        bytes = next->text.text;
    // A key with Control held gives no text input; send its plain character.
    if (bytes.empty() && key.keysym.sym > 0 && key.keysym.sym < 0x7f)
        bytes = std::string(1, char(key.keysym.sym));
    if (bytes.empty() && key.repeat) {
        auto held = fHeld.find(key.keysym.scancode);
        if (held != fHeld.end())
            bytes = held->second;
    }
    if (bytes.empty() || bytes.size() > 4)
        return; // a modifier or a key without a character
    fHeld[key.keysym.scancode] = bytes;
    sink->KeyEvent(true, bytes.c_str(), int32(key.keysym.scancode), ModifiersFromSdl(key.keysym.mod));
}

void SdlInputTranslator::KeyReleased(const SDL_KeyboardEvent& key, InputSink* sink) {
    auto held = fHeld.find(key.keysym.scancode);
    if (held == fHeld.end())
        return;
    std::string bytes = held->second;
    fHeld.erase(held);
    sink->KeyEvent(false, bytes.c_str(), int32(key.keysym.scancode), ModifiersFromSdl(key.keysym.mod));
}

void SdlInputTranslator::Translate(const std::vector<SDL_Event>& events, const ScreenPlacement& placement,
                                   InputSink* sink, bool* exposed) {
    for (size_t i = 0; i < events.size(); i++) {
        const SDL_Event& event = events[i];
        switch (event.type) {
        case SDL_MOUSEMOTION:
            fButtons = ButtonsFromSdl(event.motion.state);
            sink->PointerEvent(placement.ToScreen(event.motion.x, event.motion.y), fButtons);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            uint32 mask = SDL_BUTTON(event.button.button);
            uint32 buttons = ButtonsFromSdl(mask);
            if (event.type == SDL_MOUSEBUTTONDOWN)
                fButtons |= buttons;
            else
                fButtons &= ~buttons;
            sink->PointerEvent(placement.ToScreen(event.button.x, event.button.y), fButtons);
            break;
        }
        case SDL_KEYDOWN:
            KeyPressed(event.key, i + 1 < events.size() ? &events[i + 1] : nullptr, sink);
            break;
        case SDL_KEYUP:
            KeyReleased(event.key, sink);
            break;
        case SDL_QUIT:
            sink->CloseRequested();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                sink->CloseRequested();
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                *exposed = true;
            break;
        default:
            break;
        }
    }
}
