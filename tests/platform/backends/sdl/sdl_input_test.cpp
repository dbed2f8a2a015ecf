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

// Keys with no text: their bytes, and the key code that tells function keys
// apart (they all send B_FUNCTION_KEY), on the press and on the release.
TEST(SdlInputTranslator, FunctionAndMovementKeysSendTheirBytesAndTheirKeyCode) {
    const struct {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        uint8 byte;
        int32 code;
    } cases[] = {
        {SDLK_F1, SDL_SCANCODE_F1, B_FUNCTION_KEY, B_F1_KEY},
        {SDLK_F2, SDL_SCANCODE_F2, B_FUNCTION_KEY, B_F2_KEY},
        {SDLK_F10, SDL_SCANCODE_F10, B_FUNCTION_KEY, B_F10_KEY},
        {SDLK_F12, SDL_SCANCODE_F12, B_FUNCTION_KEY, B_F12_KEY},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, B_FUNCTION_KEY, B_PRINT_KEY},
        {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, B_FUNCTION_KEY, B_SCROLL_KEY},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, B_FUNCTION_KEY, B_PAUSE_KEY},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, B_ESCAPE, B_ESCAPE_KEY},
        {SDLK_HOME, SDL_SCANCODE_HOME, B_HOME, 0x20},
        {SDLK_END, SDL_SCANCODE_END, B_END, 0x35},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, B_PAGE_UP, 0x21},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, B_PAGE_DOWN, 0x36},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, B_INSERT, 0x1f},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, B_DELETE, 0x34},
    };
    class CodeSink final : public InputSink {
    public:
        void PointerEvent(BPoint, uint32) override {}
        void KeyEvent(bool down, const char* bytes, int32 key, uint32) override {
            keys.push_back({down, bytes, key});
        }
        void CloseRequested() override {}
        struct Pressed {
            bool down;
            std::string bytes;
            int32 key;
        };
        std::vector<Pressed> keys;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        CodeSink sink;
        SdlInputTranslator translator;
        bool exposed = false;
        translator.Translate({Key(SDL_KEYDOWN, c.sym, c.scancode), Key(SDL_KEYUP, c.sym, c.scancode)},
                             ScreenPlacement::Fit(640, 480, 640, 480), &sink, &exposed);
        ASSERT_EQ(sink.keys.size(), 2u);
        for (const CodeSink::Pressed& pressed : sink.keys) {
            EXPECT_EQ(pressed.bytes, std::string(1, char(c.byte)));
            EXPECT_EQ(pressed.key, c.code);
        }
        EXPECT_TRUE(sink.keys[0].down);
        EXPECT_FALSE(sink.keys[1].down);
    }
    // Letters too name the key, not what the layout types with it.
    CodeSink sink;
    SdlInputTranslator translator;
    bool exposed = false;
    translator.Translate({Key(SDL_KEYDOWN, SDLK_h, SDL_SCANCODE_H), Text("h")},
                         ScreenPlacement::Fit(640, 480, 640, 480), &sink, &exposed);
    ASSERT_EQ(sink.keys.size(), 1u);
    EXPECT_EQ(sink.keys[0].bytes, "h");
    EXPECT_EQ(sink.keys[0].key, 0x41);
}

SDL_Event DropEvent(uint32 type, const char* file = nullptr, uint32 window = 7) {
    SDL_Event event{};
    event.type = type;
    event.drop.windowID = window;
    event.drop.file = file != nullptr ? SDL_strdup(file) : nullptr; // SDL hands it over to be freed
    return event;
}

// A drop from another program: its files in their order, once complete, at
// the pointer's place on the screen; dropped text is left out, and a drop
// not yet complete gives nothing.
TEST(SdlInputTranslator, DroppedFilesGoToTheServerAsOneDropWhenComplete) {
    class DropSink final : public InputSink {
    public:
        void PointerEvent(BPoint, uint32) override {}
        void KeyEvent(bool, const char*, int32, uint32) override {}
        void CloseRequested() override {}
        void FilesDropped(BPoint where, const std::vector<std::string>& paths) override {
            std::string line = std::to_string(int(where.x)) + "," + std::to_string(int(where.y));
            for (const std::string& path : paths)
                line += " " + path;
            drops.push_back(line);
        }
        std::vector<std::string> drops;
    };
    DropSink sink;
    SdlInputTranslator translator;
    bool exposed = false;
    const ScreenPlacement half = ScreenPlacement::Fit(1024, 768, 512, 384); // shown at half size
    translator.Translate({Motion(100, 50, 0), DropEvent(SDL_DROPBEGIN), DropEvent(SDL_DROPFILE, "/m/b.wav"),
                          DropEvent(SDL_DROPTEXT, "some text"), DropEvent(SDL_DROPFILE, "/m/a b.wav")},
                         half, &sink, &exposed);
    EXPECT_TRUE(sink.drops.empty()) << "not complete yet";
    translator.Translate({DropEvent(SDL_DROPFILE, "/m/c.wav"), DropEvent(SDL_DROPCOMPLETE),
                          DropEvent(SDL_DROPBEGIN), DropEvent(SDL_DROPTEXT, "only text"),
                          DropEvent(SDL_DROPCOMPLETE)},
                         half, &sink, &exposed);
    EXPECT_EQ(sink.drops, std::vector<std::string>{"200,100 /m/b.wav /m/a b.wav /m/c.wav"});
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
