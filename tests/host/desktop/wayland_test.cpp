// vxplay under Wayland: weston's headless backend, no X server. Each window
// of the player is a window of the compositor, found by its title in
// weston's scene graph; the engine's picture in it is exactly the one the
// same blocks give headless; the compositor's pointer and keyboard (the
// test's seat module) click, drag and type on them as a hand would.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/graphics/PngWriter.h"
#include "tests/host/audio/sound_files.h"
#include "tests/host/desktop/changing_music.h"
#include "tests/host/desktop/player_on_display.h"
#include "tests/host/desktop/weston_session.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;
using vxtest::Box;

// What lies in `box` of `image`; empty where the box leaves the image.
std::vector<uint8> Crop(const vxtest::RgbImage& image, const Box& box) {
    if (box.Width() <= 0 || box.Height() <= 0 || box.left < 0 || box.top < 0 || box.right > image.width ||
        box.bottom > image.height)
        return {};
    std::vector<uint8> rgb;
    rgb.reserve(size_t(box.Width()) * size_t(box.Height()) * 3);
    for (int y = box.top; y < box.bottom; y++) {
        const auto row = image.rgb.begin() + std::ptrdiff_t((size_t(y) * image.width + box.left) * 3);
        rgb.insert(rgb.end(), row, row + box.Width() * 3);
    }
    return rgb;
}

size_t DifferentPixels(const std::vector<uint8>& a, const std::vector<uint8>& b) {
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 3;
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        differ += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return differ;
}

// The one window titled `title`, once there is exactly one (up to 30 s).
bool OneWindow(const vxtest::WestonSession& weston, const std::string& title, Box* box) {
    std::vector<Box> boxes;
    const bool one = vxtest::Within(30, [&] {
        boxes = weston.WindowsTitled(title);
        return boxes.size() == 1;
    });
    if (one)
        *box = boxes[0];
    return one;
}

// The engine window's content as the output shows it.
std::vector<uint8> EnginePicture(vxtest::WestonSession& weston) {
    const std::vector<Box> engine = weston.WindowsTitled("FFT Window");
    vxtest::RgbImage output;
    return engine.size() == 1 && weston.Capture(&output) ? Crop(output, engine[0]) : std::vector<uint8>();
}

// Where a click lands on the player's "Visuals..." (its right-hand button).
std::pair<int, int> VisualsButton(const Box& bar) {
    return {bar.right - 40, bar.top + bar.Height() / 2 + 8};
}

// Whether (x, y) lies on `box` or on the title bar above it.
bool OnWindow(const Box& box, int x, int y) {
    return x >= box.left && x < box.right && y >= box.top - 30 && y < box.bottom;
}

// Drags the engine window by its title bar into the half of the 1280-wide
// output that leaves the player's "Visuals..." clear, taking hold of the bar
// where the player's window does not cover it. Answers where the window
// should be then.
Box DragEngineClear(const vxtest::WestonSession& weston, const Box& engine, const Box& bar) {
    const int left = VisualsButton(bar).first < 640 ? 640 : 0;
    const int dx = left - engine.left;
    const int dy = engine.bottom + 20 <= 800 ? 20 : -20; // so that it moves, even where dx is 0
    const int grabY = engine.top - 12;
    int grabX = engine.left + 10;
    for (int x : {engine.left + 10, engine.left + engine.Width() / 2, engine.right - 90})
        if (!OnWindow(bar, x, grabY)) {
            grabX = x;
            break;
        }
    weston.Drag(grabX, grabY, grabX + dx, grabY + dy);
    return {engine.left + dx, engine.top + dy, engine.right + dx, engine.bottom + dy};
}

TEST(Wayland, EachWindowIsACompositorWindowAndShowsExactlyItsContent) {
    ScratchFolder folder;
    vxtest::WestonSession weston(folder / "runtime", 1280, 800);
    if (!weston.Missing().empty())
        GTEST_SKIP() << "no Wayland compositor to test on: " << weston.Missing();
    std::vector<short> music(44100);
    for (size_t i = 0; i < music.size(); i++)
        music[i] = short(12000 * std::sin(double(i) * (0.05 + double(i) / 2e6)) * ((i / 3000) % 2 ? 1 : 0.3));
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(folder / "tune.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                                22050, music));
    const std::string setup = "configure\nadd Bivane\nfront FFT Configure\nscreen 2\nadd Flarion\n"
                              "close FFT Configure\nplay 6\n";
    std::ofstream(folder / "headless.txt") << setup << "shot \"FFT Window\" " << folder / "before.png\n";
    vxtest::PlayerRun headless =
        vxtest::RunPlayer({{"--headless", "--script", folder / "headless.txt", folder / "tune.wav"},
                           folder / "",
                           weston.ClientEnv(),
                           "",
                           120});
    ASSERT_EQ(headless.status, 0) << headless.err;
    std::vector<uint8> before;
    int32 width = 0, height = 0;
    ASSERT_EQ(read_png_rgb24((folder / "before.png").c_str(), &before, &width, &height), B_OK);

    std::ofstream(folder / "shown.txt")
        << setup << "shot \"FFT Window\" " << folder / "shown.png\nwait 60000\n";
    vxtest::RunningPlayer player(
        {{"--script", folder / "shown.txt", folder / "tune.wav"}, folder / "", weston.ClientEnv(), "", 120});
    ASSERT_TRUE(vxtest::Within(
                    60, [&] { return std::filesystem::exists(folder / "shown.png") || !player.Running(); }) &&
                player.Running())
        << player.Stop().err;

    std::vector<Box> engine, bar;
    ASSERT_TRUE(vxtest::Within(10, [&] {
        engine = weston.WindowsTitled("FFT Window");
        bar = weston.WindowsTitled("vxplay");
        return engine.size() == 1 && bar.size() == 1;
    })) << weston.SceneGraph();
    EXPECT_TRUE(weston.WindowsTitled("FFT Configure").empty());

    // The pointer, which weston draws into its output, away in a corner.
    ASSERT_TRUE(weston.MoveTo(1279, 799));
    std::vector<uint8> shown;
    auto exact = [&] {
        shown = EnginePicture(weston);
        return shown.size() == before.size() && DifferentPixels(shown, before) == 0;
    };
    EXPECT_TRUE(vxtest::Within(10, exact))
        << DifferentPixels(shown, before) << " pixels differ from the headless picture (" << width << "x"
        << height << "), engine windows " << weston.WindowsTitled("FFT Window").size() << "\n"
        << weston.Log();

    // The compositor moves the engine window by its title bar (drawn by the
    // client, above the content); the picture goes with it, unchanged.
    const Box expected = DragEngineClear(weston, engine[0], bar[0]);
    ASSERT_TRUE(weston.MoveTo(1279, 799));
    Box moved;
    EXPECT_TRUE(vxtest::Within(10,
                               [&] {
                                   return OneWindow(weston, "FFT Window", &moved) &&
                                          moved.left == expected.left && moved.top == expected.top;
                               }))
        << "from " << engine[0].left << "," << engine[0].top << " to " << moved.left << "," << moved.top
        << ", not " << expected.left << "," << expected.top;
    EXPECT_TRUE(vxtest::Within(10, exact))
        << DifferentPixels(shown, before) << " pixels differ after the move";

    // A click on the player's "Visuals..." opens the panel, as a window of
    // its own; the focus moving on from the windows the setup closed is no
    // harm.
    ASSERT_TRUE(weston.Click(VisualsButton(bar[0]).first, VisualsButton(bar[0]).second));
    Box panel;
    EXPECT_TRUE(OneWindow(weston, "FFT Configure", &panel)) << "after clicking Visuals...\n"
                                                            << weston.SceneGraph();
    EXPECT_TRUE(player.Running()) << player.Stop().err;
}

TEST(Wayland, KeysAndClicksReachThePlayersWindows) {
    ScratchFolder folder;
    vxtest::WestonSession weston(folder / "runtime", 1280, 800);
    if (!weston.Missing().empty())
        GTEST_SKIP() << "no Wayland compositor to test on: " << weston.Missing();
    ASSERT_TRUE(vxtest::WriteChangingMusic(folder / "a.wav", 60));
    vxtest::RunningPlayer player(vxtest::WithOneVisual(
        {{"--no-audio", folder / "a.wav"}, folder / "", weston.ClientEnv(), "", 120}, folder));
    Box engine, bar;
    ASSERT_TRUE(OneWindow(weston, "FFT Window", &engine) && OneWindow(weston, "vxplay", &bar))
        << weston.SceneGraph() << player.Stop().err;
    ASSERT_TRUE(vxtest::Within(30, [&] { return weston.WindowsTitled("FFT Configure").empty(); }));
    ASSERT_TRUE(weston.MoveTo(1279, 799));

    // Space, typed where the compositor's keyboard is (the player's window
    // it last activated), pauses: the picture stands still; again, and it
    // moves on.
    auto still = [&] {
        const std::vector<uint8> first = EnginePicture(weston);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return !first.empty() && EnginePicture(weston) == first;
    };
    ASSERT_TRUE(vxtest::Within(10, [&] { return !still(); })) << "the picture does not move while playing";
    ASSERT_TRUE(weston.Key("space"));
    EXPECT_TRUE(vxtest::Within(10, still)) << "paused";
    ASSERT_TRUE(weston.Key("space"));
    EXPECT_TRUE(vxtest::Within(10, [&] { return !still(); })) << "playing again";

    // A click on the player's "Visuals..." (the engine window moved clear of
    // it first) opens the panel, as a window of its own.
    DragEngineClear(weston, engine, bar);
    ASSERT_TRUE(weston.Click(VisualsButton(bar).first, VisualsButton(bar).second));
    Box panel;
    EXPECT_TRUE(OneWindow(weston, "FFT Configure", &panel)) << "after clicking Visuals...\n"
                                                            << weston.SceneGraph();

    // q quits, from the panel that now has the keyboard too.
    ASSERT_TRUE(weston.Key("q"));
    EXPECT_TRUE(vxtest::Within(20, [&] { return !player.Running(); }));
    const vxtest::PlayerRun run = player.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
}

} // namespace
