#include "platform/backends/sdl/SdlInput.h"

#include <algorithm>
#include <utility>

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
    case SDLK_F1:
    case SDLK_F2:
    case SDLK_F3:
    case SDLK_F4:
    case SDLK_F5:
    case SDLK_F6:
    case SDLK_F7:
    case SDLK_F8:
    case SDLK_F9:
    case SDLK_F10:
    case SDLK_F11:
    case SDLK_F12:
    case SDLK_PRINTSCREEN:
    case SDLK_SCROLLLOCK:
    case SDLK_PAUSE:
        // Which one it was is in the key code.
        return std::string(1, char(B_FUNCTION_KEY));
    default:
        return "";
    }
}

int32 KeyCodeOf(SDL_Scancode scancode) {
    // Rows of the keyboard from the top left, as the platform numbers them.
    static const std::pair<SDL_Scancode, int32> kCodes[] = {
        {SDL_SCANCODE_ESCAPE, B_ESCAPE_KEY},
        {SDL_SCANCODE_F1, B_F1_KEY},
        {SDL_SCANCODE_F2, B_F2_KEY},
        {SDL_SCANCODE_F3, B_F3_KEY},
        {SDL_SCANCODE_F4, B_F4_KEY},
        {SDL_SCANCODE_F5, B_F5_KEY},
        {SDL_SCANCODE_F6, B_F6_KEY},
        {SDL_SCANCODE_F7, B_F7_KEY},
        {SDL_SCANCODE_F8, B_F8_KEY},
        {SDL_SCANCODE_F9, B_F9_KEY},
        {SDL_SCANCODE_F10, B_F10_KEY},
        {SDL_SCANCODE_F11, B_F11_KEY},
        {SDL_SCANCODE_F12, B_F12_KEY},
        {SDL_SCANCODE_PRINTSCREEN, B_PRINT_KEY},
        {SDL_SCANCODE_SCROLLLOCK, B_SCROLL_KEY},
        {SDL_SCANCODE_PAUSE, B_PAUSE_KEY},
        {SDL_SCANCODE_GRAVE, 0x11},
        {SDL_SCANCODE_1, 0x12},
        {SDL_SCANCODE_2, 0x13},
        {SDL_SCANCODE_3, 0x14},
        {SDL_SCANCODE_4, 0x15},
        {SDL_SCANCODE_5, 0x16},
        {SDL_SCANCODE_6, 0x17},
        {SDL_SCANCODE_7, 0x18},
        {SDL_SCANCODE_8, 0x19},
        {SDL_SCANCODE_9, 0x1a},
        {SDL_SCANCODE_0, 0x1b},
        {SDL_SCANCODE_MINUS, 0x1c},
        {SDL_SCANCODE_EQUALS, 0x1d},
        {SDL_SCANCODE_BACKSPACE, 0x1e},
        {SDL_SCANCODE_INSERT, 0x1f},
        {SDL_SCANCODE_HOME, 0x20},
        {SDL_SCANCODE_PAGEUP, 0x21},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x22},
        {SDL_SCANCODE_KP_DIVIDE, 0x23},
        {SDL_SCANCODE_KP_MULTIPLY, 0x24},
        {SDL_SCANCODE_KP_MINUS, 0x25},
        {SDL_SCANCODE_TAB, 0x26},
        {SDL_SCANCODE_Q, 0x27},
        {SDL_SCANCODE_W, 0x28},
        {SDL_SCANCODE_E, 0x29},
        {SDL_SCANCODE_R, 0x2a},
        {SDL_SCANCODE_T, 0x2b},
        {SDL_SCANCODE_Y, 0x2c},
        {SDL_SCANCODE_U, 0x2d},
        {SDL_SCANCODE_I, 0x2e},
        {SDL_SCANCODE_O, 0x2f},
        {SDL_SCANCODE_P, 0x30},
        {SDL_SCANCODE_LEFTBRACKET, 0x31},
        {SDL_SCANCODE_RIGHTBRACKET, 0x32},
        {SDL_SCANCODE_BACKSLASH, 0x33},
        {SDL_SCANCODE_DELETE, 0x34},
        {SDL_SCANCODE_END, 0x35},
        {SDL_SCANCODE_PAGEDOWN, 0x36},
        {SDL_SCANCODE_KP_7, 0x37},
        {SDL_SCANCODE_KP_8, 0x38},
        {SDL_SCANCODE_KP_9, 0x39},
        {SDL_SCANCODE_KP_PLUS, 0x3a},
        {SDL_SCANCODE_CAPSLOCK, 0x3b},
        {SDL_SCANCODE_A, 0x3c},
        {SDL_SCANCODE_S, 0x3d},
        {SDL_SCANCODE_D, 0x3e},
        {SDL_SCANCODE_F, 0x3f},
        {SDL_SCANCODE_G, 0x40},
        {SDL_SCANCODE_H, 0x41},
        {SDL_SCANCODE_J, 0x42},
        {SDL_SCANCODE_K, 0x43},
        {SDL_SCANCODE_L, 0x44},
        {SDL_SCANCODE_SEMICOLON, 0x45},
        {SDL_SCANCODE_APOSTROPHE, 0x46},
        {SDL_SCANCODE_RETURN, 0x47},
        {SDL_SCANCODE_KP_4, 0x48},
        {SDL_SCANCODE_KP_5, 0x49},
        {SDL_SCANCODE_KP_6, 0x4a},
        {SDL_SCANCODE_LSHIFT, 0x4b},
        {SDL_SCANCODE_Z, 0x4c},
        {SDL_SCANCODE_X, 0x4d},
        {SDL_SCANCODE_C, 0x4e},
        {SDL_SCANCODE_V, 0x4f},
        {SDL_SCANCODE_B, 0x50},
        {SDL_SCANCODE_N, 0x51},
        {SDL_SCANCODE_M, 0x52},
        {SDL_SCANCODE_COMMA, 0x53},
        {SDL_SCANCODE_PERIOD, 0x54},
        {SDL_SCANCODE_SLASH, 0x55},
        {SDL_SCANCODE_RSHIFT, 0x56},
        {SDL_SCANCODE_UP, 0x57},
        {SDL_SCANCODE_KP_1, 0x58},
        {SDL_SCANCODE_KP_2, 0x59},
        {SDL_SCANCODE_KP_3, 0x5a},
        {SDL_SCANCODE_KP_ENTER, 0x5b},
        {SDL_SCANCODE_LCTRL, 0x5c},
        {SDL_SCANCODE_LALT, 0x5d},
        {SDL_SCANCODE_SPACE, 0x5e},
        {SDL_SCANCODE_RALT, 0x5f},
        {SDL_SCANCODE_RCTRL, 0x60},
        {SDL_SCANCODE_LEFT, 0x61},
        {SDL_SCANCODE_DOWN, 0x62},
        {SDL_SCANCODE_RIGHT, 0x63},
        {SDL_SCANCODE_KP_0, 0x64},
        {SDL_SCANCODE_KP_PERIOD, 0x65},
        {SDL_SCANCODE_LGUI, 0x66},
        {SDL_SCANCODE_RGUI, 0x67},
        {SDL_SCANCODE_APPLICATION, 0x68},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x69},
    };
    for (const auto& [from, code] : kCodes) {
        if (from == scancode)
            return code;
    }
    return 0;
}

SdlDropCollector::~SdlDropCollector() = default;

bool SdlDropCollector::Take(const SDL_DropEvent& event, Drop* drop) {
    switch (event.type) {
    case SDL_DROPBEGIN:
        fPending[event.windowID].clear();
        break;
    case SDL_DROPFILE:
        if (event.file != nullptr && event.file[0] != '\0')
            fPending[event.windowID].emplace_back(event.file);
        break;
    case SDL_DROPCOMPLETE: {
        auto pending = fPending.find(event.windowID);
        if (pending == fPending.end())
            break;
        drop->windowId = event.windowID;
        drop->paths = std::move(pending->second);
        fPending.erase(pending);
        return !drop->paths.empty();
    }
    default:
        break;
    }
    // SDL hands each event's text over to be freed (null for begin and end).
    SDL_free(event.file);
    return false;
}

bool sdl_pointer_in_window(uint32 windowId, int32* x, int32* y) {
    SDL_Window* window = windowId != 0 ? SDL_GetWindowFromID(windowId) : SDL_GetMouseFocus();
    if (window == nullptr)
        return false;
    int32 globalX = 0, globalY = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(window, &left, &top);
    *x = globalX - left;
    *y = globalY - top;
    return true;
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
    sink->KeyEvent(true, bytes.c_str(), KeyCodeOf(key.keysym.scancode), ModifiersFromSdl(key.keysym.mod));
}

void SdlInputTranslator::KeyReleased(const SDL_KeyboardEvent& key, InputSink* sink) {
    auto held = fHeld.find(key.keysym.scancode);
    if (held == fHeld.end())
        return;
    std::string bytes = held->second;
    fHeld.erase(held);
    sink->KeyEvent(false, bytes.c_str(), KeyCodeOf(key.keysym.scancode), ModifiersFromSdl(key.keysym.mod));
}

void SdlInputTranslator::Translate(const std::vector<SDL_Event>& events, const ScreenPlacement& placement,
                                   InputSink* sink, bool* exposed) {
    for (size_t i = 0; i < events.size(); i++) {
        const SDL_Event& event = events[i];
        switch (event.type) {
        case SDL_MOUSEMOTION:
            fPointerX = event.motion.x;
            fPointerY = event.motion.y;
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
        case SDL_DROPBEGIN:
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPCOMPLETE: {
            SdlDropCollector::Drop drop;
            if (!fDrops.Take(event.drop, &drop))
                break;
            int32 x = fPointerX, y = fPointerY;
            sdl_pointer_in_window(drop.windowId, &x, &y);
            sink->FilesDropped(placement.ToScreen(x, y), drop.paths);
            break;
        }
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
