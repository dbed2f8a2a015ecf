// vxplay on a desktop with a window manager: each window of the player is a
// window of the desktop, moved, focused and clicked through the desktop, and
// the engine's picture in its window is exactly the one the same blocks give
// headless. Full screen takes the display's resolution, edge to edge.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/graphics/PngWriter.h"
#include "tests/host/audio/sound_files.h"
#include "tests/host/desktop/desktop_session.h"
#include "tests/host/desktop/player_on_display.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;

size_t DifferentPixels(const std::vector<uint8>& a, const std::vector<uint8>& b) {
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 3;
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        differ += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return differ;
}

struct Picture {
    std::vector<uint8> rgb;
    int32 width = 0, height = 0;
};

Picture ReadPng(const std::string& path) {
    Picture picture;
    EXPECT_EQ(read_png_rgb24(path.c_str(), &picture.rgb, &picture.width, &picture.height), B_OK) << path;
    return picture;
}

bool WaitForFile(const std::string& path, vxtest::RunningPlayer& player) {
    return vxtest::Within(60,
                          [&] {
                              std::error_code error;
                              return (std::filesystem::exists(path, error) &&
                                      std::filesystem::file_size(path, error) > 0) ||
                                     !player.Running();
                          }) &&
           std::filesystem::exists(path);
}

void WriteTune(const std::filesystem::path& path) {
    std::vector<short> music(44100);
    for (size_t i = 0; i < music.size(); i++)
        music[i] = short(12000 * std::sin(double(i) * (0.05 + double(i) / 2e6)) * ((i / 3000) % 2 ? 1 : 0.3));
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, music));
}

// The content of the X window `id`, or an empty picture.
Picture CaptureX(const vxtest::X11Desktop& desktop, const std::string& id,
                 const std::filesystem::path& scratch) {
    Picture picture;
    const std::string which = id == "root" ? std::string("-root") : "-id " + id;
    const std::string command = "xwd " + which + " -silent -nobdrs -out '" + scratch.string() + "'";
    vxtest::RgbImage image;
    if (!desktop.Run(command) || !vxtest::ReadXwd(scratch, &image))
        return picture;
    picture.rgb = image.rgb;
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

// Where the X window `id` lies on the display: its content's top left.
bool WindowAt(const vxtest::X11Desktop& desktop, const std::string& id, int* x, int* y) {
    std::string out;
    if (!desktop.Run("xwininfo -id " + id, &out))
        return false;
    return std::sscanf(out.c_str() + out.find("Absolute upper-left X:"), "Absolute upper-left X: %d", x) ==
               1 &&
           std::sscanf(out.c_str() + out.find("Absolute upper-left Y:"), "Absolute upper-left Y: %d", y) == 1;
}

// Fixed blocks, a picture, a key and another picture; the display's run stops
// after the first picture while the test acts through the desktop.
const char* const kSetup = "configure\nadd Bivane\nfront FFT Configure\nscreen 2\nadd Flarion\n"
                           "close FFT Configure\nplay 6\n";

TEST(NativeWindows, EachWindowIsADesktopWindowAndShowsExactlyItsContent) {
    vxtest::X11Desktop desktop(1280, 1024);
    if (!desktop.Missing().empty())
        GTEST_SKIP() << "no desktop to test on: " << desktop.Missing();
    ScratchFolder folder;
    WriteTune(folder / "tune.wav");

    std::ofstream(folder / "headless.txt") << kSetup << "shot \"FFT Window\" " << folder / "before.png\n";
    vxtest::PlayerRun headless = vxtest::RunPlayer(vxtest::PlayerOnDisplay(
        desktop.Display(), {"--headless", "--script", folder / "headless.txt", folder / "tune.wav"}, folder));
    ASSERT_EQ(headless.status, 0) << headless.err;
    const Picture before = ReadPng(folder / "before.png");

    std::ofstream(folder / "shown.txt")
        << kSetup << "shot \"FFT Window\" " << folder / "shown.png\nwait 60000\n";
    vxtest::RunningPlayer player(vxtest::PlayerOnDisplay(
        desktop.Display(), {"--script", folder / "shown.txt", folder / "tune.wav"}, folder));
    ASSERT_TRUE(WaitForFile(folder / "shown.png", player)) << player.Stop().err;

    // Separate desktop windows, found by their titles.
    std::vector<std::string> engine, bar;
    ASSERT_TRUE(vxtest::Within(10,
                               [&] {
                                   engine = desktop.WindowsTitled("FFT Window");
                                   bar = desktop.WindowsTitled("vxplay");
                                   return engine.size() == 1 && bar.size() == 1;
                               }))
        << engine.size() << " engine windows, " << bar.size() << " player windows";
    EXPECT_NE(engine[0], bar[0]);
    EXPECT_TRUE(desktop.WindowsTitled("FFT Configure").empty()) << "closed by the script";

    // The engine's window shows exactly the headless picture, pixel for pixel.
    const auto scratch = folder / "window.xwd";
    Picture shown;
    EXPECT_TRUE(vxtest::Within(10,
                               [&] {
                                   shown = CaptureX(desktop, engine[0], scratch);
                                   return shown.width == before.width && shown.height == before.height &&
                                          DifferentPixels(shown.rgb, before.rgb) == 0;
                               }))
        << shown.width << "x" << shown.height << ", " << DifferentPixels(shown.rgb, before.rgb)
        << " pixels differ from the headless picture";

    // The window manager moves it; its picture goes with it, unchanged.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(WindowAt(desktop, engine[0], &x0, &y0));
    ASSERT_TRUE(desktop.Run("xdotool windowmove --sync " + engine[0] + " " + std::to_string(x0 + 150) + " " +
                            std::to_string(y0 + 90)));
    EXPECT_TRUE(
        vxtest::Within(10, [&] { return WindowAt(desktop, engine[0], &x1, &y1) && x1 != x0 && y1 != y0; }));
    EXPECT_TRUE(vxtest::Within(10, [&] {
        shown = CaptureX(desktop, engine[0], scratch);
        return DifferentPixels(shown.rgb, before.rgb) == 0;
    })) << "after the move";

    // A key typed into the focused engine window is the engine's key: f
    // takes it full screen, at the display's size, and back.
    auto sizeIs = [&](int width, int height) {
        std::string out;
        return desktop.Run("xwininfo -id " + engine[0], &out) &&
               out.find("Width: " + std::to_string(width) + "\n") != std::string::npos &&
               out.find("Height: " + std::to_string(height) + "\n") != std::string::npos;
    };
    ASSERT_TRUE(desktop.Run("xdotool windowactivate --sync " + engine[0] + " key f"));
    EXPECT_TRUE(vxtest::Within(10, [&] { return sizeIs(1280, 1024); })) << "full screen after f";
    ASSERT_TRUE(desktop.Run("xdotool windowactivate --sync " + engine[0] + " key f"));
    EXPECT_TRUE(vxtest::Within(10, [&] { return sizeIs(before.width, before.height); })) << "back after f";

    // A click on the player's "Visuals..." (its right-hand button) opens the
    // panel, as a window of its own.
    int barWidth = 0, barHeight = 0;
    {
        Picture barPicture = CaptureX(desktop, bar[0], folder / "bar.xwd");
        barWidth = barPicture.width;
        barHeight = barPicture.height;
    }
    ASSERT_GT(barWidth, 60);
    ASSERT_TRUE(desktop.Run("xdotool mousemove --window " + bar[0] + " " + std::to_string(barWidth - 40) +
                            " " + std::to_string(barHeight / 2 + 8) + " click 1"));
    EXPECT_TRUE(vxtest::Within(10, [&] { return desktop.WindowsTitled("FFT Configure").size() == 1; }))
        << "no desktop window 'FFT Configure' after clicking Visuals...";
    vxtest::PlayerRun ended = player.Stop();
    EXPECT_FALSE(ended.timedOut);
}

TEST(NativeWindows, FullScreenTakesTheDisplaysResolutionEdgeToEdge) {
    vxtest::X11Desktop desktop(1920, 1080);
    if (!desktop.Missing().empty())
        GTEST_SKIP() << "no desktop to test on: " << desktop.Missing();
    ScratchFolder folder;
    WriteTune(folder / "tune.wav");
    std::ofstream(folder / "full.txt") << "configure\nadd Bivane\nclose FFT Configure\nkey f\nkey 3\nplay 6\n"
                                       << "shot \"FFT Window\" " << folder / "full.png\nwait 60000\n";
    vxtest::RunningPlayer player(vxtest::PlayerOnDisplay(
        desktop.Display(), {"--script", folder / "full.txt", folder / "tune.wav"}, folder));
    ASSERT_TRUE(WaitForFile(folder / "full.png", player)) << player.Stop().err;
    // The engine drew its picture at the display's size (in mode 3 its
    // cells are 240 x 135), not the 1024 x 768 screen's.
    const Picture picture = ReadPng(folder / "full.png");
    EXPECT_EQ(picture.width, 1920);
    EXPECT_EQ(picture.height, 1080);
    // What the display shows, edge to edge, is that picture.
    Picture screen;
    EXPECT_TRUE(vxtest::Within(10,
                               [&] {
                                   screen = CaptureX(desktop, "root", folder / "root.xwd");
                                   return DifferentPixels(screen.rgb, picture.rgb) == 0;
                               }))
        << screen.width << "x" << screen.height << ", " << DifferentPixels(screen.rgb, picture.rgb)
        << " pixels differ";
    player.Stop();
}

} // namespace
