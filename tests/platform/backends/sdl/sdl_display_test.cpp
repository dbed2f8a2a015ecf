// The sdl backend on a real (virtual) X display: what the X server shows is
// the screen, pixel for pixel, in every depth, and the X pointer comes back
// as the server's input.
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/backends/sdl/SdlNativeBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/graphics/PixelFormat.h"
#include "tests/platform/backends/sdl/xvfb.h"

namespace {

class PointerSink final : public InputSink {
public:
    void PointerEvent(BPoint where, uint32) override { points.push_back(where); }
    void KeyEvent(bool, const char*, int32, uint32) override {}
    void CloseRequested() override {}
    std::vector<BPoint> points;
};

// A screen in `space` whose every pixel differs from its neighbours.
struct TestScreen {
    TestScreen(int32 width, int32 height, color_space space) {
        surface.width = width;
        surface.height = height;
        surface.space = space;
        surface.bytesPerRow = width * bytes_per_pixel(space);
        memory.resize(size_t(surface.bytesPerRow) * height);
        surface.bits = memory.data();
        for (int32 y = 0; y < height; y++)
            for (int32 x = 0; x < width; x++) {
                rgb_color c = make_color(uint8(x * 7 + y), uint8(y * 5), uint8((x ^ y) * 3), 255);
                write_pixel(surface.Row(y), x, space, pack_pixel(space, c));
            }
    }
    // What the screen stands for, as R, G, B triples.
    std::vector<uint8> Expected() const {
        std::vector<uint8> rgb(size_t(surface.width) * surface.height * 3);
        for (int32 y = 0; y < surface.height; y++)
            convert_row_to_rgb24(surface.Row(y), surface.space, surface.width,
                                 &rgb[size_t(y) * surface.width * 3]);
        return rgb;
    }
    std::vector<uint8> memory;
    Surface surface;
};

// One X server for the whole program: SDL video, once up, stays connected
// to the display it found, as it does in the player.
vxtest::Xvfb& Display() {
    static vxtest::Xvfb* display = [] {
        auto* x = new vxtest::Xvfb(800, 600);
        if (!x->Display().empty()) {
            setenv("DISPLAY", x->Display().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_VIDEODRIVER", "x11", 1);
        }
        return x;
    }();
    return *display;
}

class XvfbEnvironment : public ::testing::Environment {
public:
    void TearDown() override { delete &Display(); }
};
const ::testing::Environment* const gXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        fX = &Display();
        if (fX->Display().empty())
            GTEST_SKIP() << "no X server for the sdl backend: " << fX->Error();
    }

    vxtest::RgbImage Capture() {
        // Let the X server settle what SDL sent.
        for (int i = 0; i < 5; i++) {
            fBackend.Pump();
            SDL_Delay(20);
        }
        vxtest::RgbImage image;
        std::string error;
        std::string scratch =
            (std::filesystem::temp_directory_path() / ("vx-sdl-" + std::to_string(getpid()) + ".xwd"))
                .string();
        EXPECT_TRUE(vxtest::CaptureWindow(fX->Display(), "Vortaxis", scratch, &image, &error)) << error;
        if (getenv("VX_KEEP_XWD") == nullptr)
            std::filesystem::remove(scratch);
        return image;
    }

    vxtest::Xvfb* fX = nullptr;
    SdlBackend fBackend;
    PointerSink fSink;
};

TEST_F(SdlDisplayTest, TheWindowShowsTheScreenPixelForPixelInEveryDepth) {
    ASSERT_TRUE(SdlBackend::Available());
    TestScreen first(320, 200, B_RGB32);
    ASSERT_EQ(fBackend.Start(first.surface, &fSink), B_OK);
    vxtest::RgbImage shown = Capture();
    ASSERT_EQ(shown.width, 320);
    ASSERT_EQ(shown.height, 200);
    EXPECT_TRUE(shown.rgb == first.Expected()) << "B_RGB32";

    for (color_space space : {B_RGB16, B_RGB15, B_CMAP8}) {
        TestScreen screen(256, 160, space);
        fBackend.ScreenChanged(screen.surface);
        shown = Capture();
        ASSERT_EQ(shown.width, 256) << space;
        ASSERT_EQ(shown.height, 160) << space;
        EXPECT_TRUE(shown.rgb == screen.Expected()) << "space " << space;
    }
    fBackend.Stop();
}

// Without the flash guard (which judges and shows each picture whole).
// With the flash guard too, a picture that does not flash is shown as the
// areas presented; the guard, which judges the whole picture, may show the
// change it saw in the row not presented yet (it reads 32-bit screens where
// they lie), but nothing else.
TEST_F(SdlDisplayTest, OnlyPresentedAreasReachTheWindow) {
    for (auto [space, guarded] : {std::pair{B_RGB32, false}, std::pair{B_RGB16, false},
                                  std::pair{B_RGB32, true}, std::pair{B_RGB16, true}}) {
        SCOPED_TRACE(guarded ? "guarded" : "not guarded");
        TestScreen screen(200, 100, space);
        fBackend.GuardFlashes(guarded);
        ASSERT_EQ(fBackend.Start(screen.surface, &fSink), B_OK);
        const std::vector<uint8> before = screen.Expected();
        ASSERT_TRUE(Capture().rgb == before); // and the window is mapped and exposed
        // Two rows change; only the first is presented. The window shows the
        // first and keeps the old second one: nothing is shown on a clock.
        fill_pixels(screen.surface.Row(10), 20, 30, space, pack_pixel(space, make_color(255, 0, 0, 255)));
        fill_pixels(screen.surface.Row(50), 0, 200, space, pack_pixel(space, make_color(0, 0, 255, 255)));
        fBackend.Present(screen.surface, {{20, 10, 49, 10}});
        SDL_Delay(40);
        std::vector<uint8> expected = screen.Expected();
        vxtest::RgbImage shown = Capture();
        if (guarded && shown.rgb.size() == expected.size())
            std::copy_n(shown.rgb.begin() + 50 * 200 * 3, 200 * 3, expected.begin() + 50 * 200 * 3);
        else
            std::copy_n(before.begin() + 50 * 200 * 3, 200 * 3, expected.begin() + 50 * 200 * 3);
        EXPECT_TRUE(shown.rgb == expected) << "space " << space;
        fBackend.Present(screen.surface, {{0, 50, 199, 50}});
        shown = Capture();
        EXPECT_TRUE(shown.rgb == screen.Expected()) << "space " << space;
        fBackend.Stop();
    }
}

TEST_F(SdlDisplayTest, TheOverlayIsBlendedOverThePresentedScreenAndGoesAgain) {
    TestScreen screen(200, 100, B_RGB32);
    ASSERT_EQ(fBackend.Start(screen.surface, &fSink), B_OK);
    ScreenOverlay overlay;
    overlay.width = 20;
    overlay.height = 10;
    overlay.where = BPoint(30, 40);
    overlay.argb.assign(200, 0xffffffffu); // opaque white
    overlay.argb[0] = 0x80000000u;         // half black over the screen
    overlay.argb[1] = 0x00ff0000u;         // fully transparent
    fBackend.SetOverlay(&overlay);
    vxtest::RgbImage shown = Capture();
    const std::vector<uint8> plain = screen.Expected();
    auto at = [](const std::vector<uint8>& rgb, int x, int y) { return &rgb[(size_t(y) * 200 + x) * 3]; };
    EXPECT_EQ(at(shown.rgb, 35, 45)[0], 255);
    EXPECT_EQ(at(shown.rgb, 35, 45)[2], 255);
    for (int c = 0; c < 3; c++) {
        EXPECT_NEAR(at(shown.rgb, 30, 40)[c], at(plain, 30, 40)[c] / 2, 1);
        EXPECT_EQ(at(shown.rgb, 31, 40)[c], at(plain, 31, 40)[c]);
        EXPECT_EQ(at(shown.rgb, 29, 40)[c], at(plain, 29, 40)[c]);
    }
    // Repainting under it keeps it on top; the screen itself never holds it.
    fBackend.Present(screen.surface, {{0, 0, 199, 99}});
    shown = Capture();
    EXPECT_EQ(at(shown.rgb, 35, 45)[1], 255);
    EXPECT_TRUE(screen.Expected() == plain);
    fBackend.SetOverlay(nullptr);
    shown = Capture();
    EXPECT_TRUE(shown.rgb == plain);
    fBackend.Stop();
}

TEST_F(SdlDisplayTest, FullScreenTakesTheDisplayAndCentresTheScreen) {
    TestScreen screen(320, 200, B_RGB32);
    ASSERT_EQ(fBackend.Start(screen.surface, &fSink), B_OK);
    fBackend.FullScreenChanged(true);
    vxtest::RgbImage shown = Capture();
    ASSERT_EQ(shown.width, 800);
    ASSERT_EQ(shown.height, 600);
    std::vector<uint8> expected = screen.Expected();
    size_t differ = 0, lit = 0;
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++) {
            const uint8* got = &shown.rgb[(size_t(y) * 800 + x) * 3];
            bool inside = x >= 240 && x < 560 && y >= 200 && y < 400;
            if (inside) {
                const uint8* want = &expected[(size_t(y - 200) * 320 + (x - 240)) * 3];
                differ += got[0] != want[0] || got[1] != want[1] || got[2] != want[2];
            } else {
                lit += got[0] != 0 || got[1] != 0 || got[2] != 0;
            }
        }
    EXPECT_EQ(differ, 0u) << "the screen, pixel for pixel, in the middle";
    EXPECT_EQ(lit, 0u) << "black around it";
    fBackend.FullScreenChanged(false);
    shown = Capture();
    EXPECT_EQ(shown.width, 320);
    EXPECT_EQ(shown.height, 200);
}

TEST_F(SdlDisplayTest, AScreenLargerThanTheDisplayIsScaledAndThePointerMapsBack) {
    TestScreen screen(1600, 1000, B_RGB32);
    ASSERT_EQ(fBackend.Start(screen.surface, &fSink), B_OK);
    vxtest::RgbImage shown = Capture();
    EXPECT_EQ(shown.width, 800);
    EXPECT_EQ(shown.height, 500);
    // The X pointer in the window's middle is the screen's middle.
    SDL_Window* window = fBackend.Window();
    ASSERT_NE(window, nullptr);
    SDL_WarpMouseInWindow(window, 400, 250);
    for (int i = 0; i < 50 && fSink.points.empty(); i++) {
        SDL_Delay(20);
        fBackend.Pump();
    }
    ASSERT_FALSE(fSink.points.empty());
    EXPECT_EQ(fSink.points.back(), BPoint(800, 500));
}

// A native window shows its content pixel for pixel, scaled (filtered) when
// the user makes it larger, and the overlay over the full-screen window.
TEST_F(SdlDisplayTest, ANativeWindowShowsItsContentAndTheOverlay) {
    SdlNativeBackend native;
    TestScreen screen(64, 48, B_RGB32); // the server's screen: shown nowhere
    ASSERT_EQ(native.Start(screen.surface, &fSink), B_OK);
    TestScreen content(160, 120, B_RGB32);
    NativeWindowState state;
    state.id = 7;
    state.title = "Native Content";
    state.frame = {40, 30, 199, 149};
    state.shown = true;
    native.WindowChanged(state);
    auto capture = [&] {
        for (int i = 0; i < 5; i++) {
            native.Pump();
            // As the server does when told the window was exposed: whole.
            native.PresentWindow(7, content.surface,
                                 {{0, 0, content.surface.width - 1, content.surface.height - 1}});
            SDL_Delay(20);
        }
        vxtest::RgbImage image;
        std::string error;
        const std::string scratch =
            (std::filesystem::temp_directory_path() / ("vx-native-" + std::to_string(getpid()) + ".xwd"))
                .string();
        EXPECT_TRUE(vxtest::CaptureWindow(fX->Display(), "Native Content", scratch, &image, &error)) << error;
        std::filesystem::remove(scratch);
        return image;
    };
    vxtest::RgbImage shown = capture();
    ASSERT_EQ(shown.width, 160);
    ASSERT_EQ(shown.height, 120);
    EXPECT_TRUE(shown.rgb == content.Expected());

    // Enlarged by the user: the content fills it, filtered (a pixel between
    // two source pixels is neither of them).
    SDL_SetWindowSize(native.WindowOf(7), 320, 240);
    shown = capture();
    ASSERT_EQ(shown.width, 320);
    ASSERT_EQ(shown.height, 240);
    const std::vector<uint8> plain = content.Expected();
    const uint8* left = &plain[(size_t(60) * 160 + 80) * 3];
    const uint8* right = &plain[(size_t(60) * 160 + 81) * 3];
    const uint8* between = &shown.rgb[(size_t(121) * 320 + 162) * 3];
    EXPECT_TRUE(between[0] != left[0] && between[0] != right[0]) << "scaled without filtering";

    // Full screen, with the overlay over it; gone again without it.
    state.fullScreen = true;
    state.frame = {0, 0, 799, 599};
    native.WindowChanged(state);
    TestScreen full(800, 600, B_RGB32);
    content = std::move(full);
    ScreenOverlay overlay;
    overlay.width = 10;
    overlay.height = 10;
    overlay.where = BPoint(100, 50);
    overlay.argb.assign(100, 0xff00ff00u);
    native.SetOverlay(&overlay);
    shown = capture();
    ASSERT_EQ(shown.width, 800);
    ASSERT_EQ(shown.height, 600);
    const uint8* green = &shown.rgb[(size_t(55) * 800 + 105) * 3];
    EXPECT_EQ(green[0], 0);
    EXPECT_EQ(green[1], 255);
    EXPECT_EQ(green[2], 0);
    native.SetOverlay(nullptr);
    shown = capture();
    EXPECT_TRUE(shown.rgb == content.Expected());
    native.Stop();
}

} // namespace

namespace {

// Through the flash guard (on by default), a native window shows what
// changed when only that area is presented, whatever the content's space:
// the guard's picture is kept beside the content, never in it.
TEST_F(SdlDisplayTest, AGuardedNativeWindowShowsTheAreasPresentedInAnySpace) {
    const color_space spaces[] = {B_RGB32, B_RGB16, B_CMAP8};
    SdlNativeBackend native;
    TestScreen screen(64, 48, B_RGB32);
    ASSERT_EQ(native.Start(screen.surface, &fSink), B_OK);
    uint64 id = 20;
    for (color_space space : spaces) {
        SCOPED_TRACE(space);
        const std::string title = "Guarded Content " + std::to_string(id);
        TestScreen content(120, 90, space);
        NativeWindowState state;
        state.id = id;
        state.title = title;
        state.frame = {40, 30, 159, 119};
        state.shown = true;
        native.WindowChanged(state);
        auto present = [&](const clipping_rect& area) {
            for (int i = 0; i < 5; i++) {
                native.Pump();
                native.PresentWindow(id, content.surface, {area});
                SDL_Delay(20);
            }
        };
        auto capture = [&] {
            vxtest::RgbImage image;
            std::string error;
            const std::string scratch =
                (std::filesystem::temp_directory_path() / ("vx-guarded-" + std::to_string(getpid()) + ".xwd"))
                    .string();
            EXPECT_TRUE(vxtest::CaptureWindow(fX->Display(), title, scratch, &image, &error)) << error;
            std::filesystem::remove(scratch);
            return image;
        };
        present({0, 0, 119, 89});
        vxtest::RgbImage shown = capture();
        ASSERT_EQ(shown.width, 120);
        ASSERT_EQ(shown.height, 90);
        EXPECT_TRUE(shown.rgb == content.Expected());
        // A small block changes (too small to count as a flash) and only it
        // is presented.
        const std::vector<uint8> before = content.memory;
        for (int32 y = 30; y < 40; y++)
            for (int32 x = 50; x < 70; x++)
                write_pixel(content.surface.Row(y), x, space, pack_pixel(space, make_color(250, 250, 250)));
        present({50, 30, 69, 39});
        shown = capture();
        EXPECT_TRUE(shown.rgb == content.Expected()) << "the block presented is not what the window shows";
        EXPECT_NE(content.memory, before);
        native.WindowGone(id);
        id++;
    }
    native.Stop();
}

} // namespace
