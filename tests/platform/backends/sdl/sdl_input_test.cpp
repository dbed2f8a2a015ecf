#include "platform/backends/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/interface/InterfaceDefs.h"

namespace {

class RecordingSink final : public InputSink {
public:
    void PointerEvent(BPoint where, uint32 buttons) override {
        events.push_back("pointer " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)) +
                         " " + std::to_string(buttons));
    }
    void KeyEvent(bool down, const char* bytes, int32, uint32 modifiers) override {
        events.push_back(std::string(down ? "down " : "up ") + Printable(bytes) + " " +
                         std::to_string(modifiers));
    }
    void CloseRequested() override { events.push_back("close"); }

    static std::string Printable(const char* bytes) {
        std::string text;
        for (const char* c = bytes; *c; c++) {
            if (*c >= 0x20 && *c < 0x7f) {
                text += *c;
            } else {
                // Appended, not "\\" + a temporary: GCC 12 at -O3 takes that for
                // an overlapping copy (-Wrestrict, a false positive in its string code).
                text += '\\';
                text += std::to_string(int(uint8(*c)));
            }
        }
        return text;
    }

    std::vector<std::string> events;
};

SDL_Event Key(uint32 type, SDL_Keycode sym, SDL_Scancode code, uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = code;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

SDL_Event Text(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    return event;
}

SDL_Event Motion(int x, int y, uint32 state) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = state;
    return event;
}

SDL_Event Button(uint32 type, uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

TEST(ScreenPlacement, PixelForPixelWhenItFitsScaledWithItsShapeWhenNot) {
    const struct {
        int32 screenW, screenH, windowW, windowH;
        SDL_Rect dest;
    } cases[] = {
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},
        {1024, 768, 1920, 1080, {448, 156, 1024, 768}}, // full screen on a larger display: centred
        {1024, 768, 800, 1000, {0, 200, 800, 600}},     // too narrow: scaled by width
        {1024, 768, 2000, 384, {744, 0, 512, 384}},     // too low: scaled by height
    };
    for (const auto& c : cases) {
        ScreenPlacement placement = ScreenPlacement::Fit(c.screenW, c.screenH, c.windowW, c.windowH);
        EXPECT_EQ(placement.dest.x, c.dest.x) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(placement.dest.y, c.dest.y) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(placement.dest.w, c.dest.w) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(placement.dest.h, c.dest.h) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(placement.Scaled(), c.dest.w != c.screenW);
    }
}

TEST(ScreenPlacement, WindowPointsMapOntoTheScreenAndStayOnIt) {
    ScreenPlacement scaled = ScreenPlacement::Fit(1024, 768, 800, 1000); // dest (0, 200) 800 x 600
    EXPECT_EQ(scaled.ToScreen(400, 500), BPoint(512, 384));
    EXPECT_EQ(scaled.ToScreen(0, 200), BPoint(0, 0));
    EXPECT_EQ(scaled.ToScreen(799, 799), BPoint(1022, 766));
    EXPECT_EQ(scaled.ToScreen(-5, 10), BPoint(0, 0));        // in the border above
    EXPECT_EQ(scaled.ToScreen(900, 990), BPoint(1023, 767)); // below and right
    ScreenPlacement exact = ScreenPlacement::Fit(640, 480, 640, 480);
    EXPECT_EQ(exact.ToScreen(123, 456), BPoint(123, 456));
}

TEST(SdlInputTranslator, KeysSendTheTextTypedAndReleaseTheSameBytes) {
    std::vector<SDL_Event> events = {
        Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT),
        Text("A"),
        Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), // a modifier alone sends nothing
        Key(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT),
        Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), // shift let go first: still "A"
        Key(SDL_KEYDOWN, SDLK_2, SDL_SCANCODE_2),
        Text("2"),
        Key(SDL_KEYDOWN, SDLK_2, SDL_SCANCODE_2, KMOD_NONE, true),
        Text("2"),
        Key(SDL_KEYUP, SDLK_2, SDL_SCANCODE_2),
        Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN),
        Key(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN),
        Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT),
        Key(SDL_KEYUP, SDLK_LEFT, SDL_SCANCODE_LEFT),
        Key(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL), // no text input with Control
        Key(SDL_KEYUP, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL),
        Key(SDL_KEYUP, SDLK_f, SDL_SCANCODE_F), // released, never pressed here
    };
    RecordingSink sink;
    SdlInputTranslator translator;
    bool exposed = false;
    translator.Translate(events, ScreenPlacement::Fit(640, 480, 640, 480), &sink, &exposed);
    const std::string shift = std::to_string(B_SHIFT_KEY), control = std::to_string(B_CONTROL_KEY);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"down A " + shift, "up A 0", "down 2 0", "down 2 0",
                                                     "up 2 0", "down \\10 0", "up \\10 0", "down \\28 0",
                                                     "up \\28 0", "down c " + control, "up c " + control}));
    EXPECT_FALSE(exposed);
}

TEST(SdlInputTranslator, ThePointerCarriesItsButtonsInScreenCoordinates) {
    std::vector<SDL_Event> events = {
        Motion(100, 300, 0),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 300),
        Motion(120, 300, SDL_BUTTON_LMASK),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 120, 300),
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 300),
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 120, 300),
    };
    RecordingSink sink;
    SdlInputTranslator translator;
    bool exposed = false;
    // Scaled: window (0, 200) to (800, 800) shows the 1024 x 768 screen.
    translator.Translate(events, ScreenPlacement::Fit(1024, 768, 800, 1000), &sink, &exposed);
    EXPECT_EQ(sink.events,
              (std::vector<std::string>{"pointer 128,128 0", "pointer 128,128 1", "pointer 153,128 1",
                                        "pointer 153,128 3", "pointer 153,128 2", "pointer 153,128 0"}));
}

TEST(SdlInputTranslator, ClosingAsksTheServerAndUncoveringRepaints) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event exposedEvent{};
    exposedEvent.type = SDL_WINDOWEVENT;
    exposedEvent.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    RecordingSink sink;
    SdlInputTranslator translator;
    bool exposed = false;
    translator.Translate({exposedEvent, close, quit}, ScreenPlacement::Fit(64, 64, 64, 64), &sink, &exposed);
    EXPECT_TRUE(exposed);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"close", "close"}));
}

} // namespace
