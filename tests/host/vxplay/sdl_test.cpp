// vxplay on a real (virtual) X display through the sdl backend: with
// --desktop, the SDL window shows exactly the screen that the same script
// leaves headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/graphics/PngWriter.h"
#include "tests/host/audio/sound_files.h"
#include "tests/host/vxplay/run_vxplay.h"
#include "tests/platform/backends/sdl/xvfb.h"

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

// Waits (bounded) until `path` exists and has stopped growing.
bool WaitForFile(const std::string& path, vxtest::RunningPlayer& player) {
    std::error_code error;
    for (int i = 0; i < 600; i++) {
        if (std::filesystem::exists(path, error)) {
            auto size = std::filesystem::file_size(path, error);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (std::filesystem::file_size(path, error) == size)
                return true;
        }
        if (!player.Running())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(SdlPlayer, TheSdlWindowShowsWhatTheSameScriptLeavesHeadless) {
    vxtest::Xvfb x(1280, 1024);
    if (x.Display().empty())
        GTEST_SKIP() << "no X server to show the sdl backend on: " << x.Error();
    ScratchFolder folder;
    std::vector<short> music(44100);
    for (size_t i = 0; i < music.size(); i++)
        music[i] = short(12000 * std::sin(double(i) * (0.05 + double(i) / 2e6)) * ((i / 3000) % 2 ? 1 : 0.3));
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(folder / "tune.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                                22050, music));
    // The engine's picture goes straight into the frame buffer; the panel
    // and the player's window are drawn by the server.
    const std::string script =
        "configure\nadd Bivane\nfront FFT Configure\nscreen 2\nadd Flarion\nmove FFT Configure 600 120\n"
        "key 2\nplay 6\n";
    auto run = [&](const std::string& name, bool headless, const std::string& tail) {
        std::ofstream(folder / (name + ".txt")) << script << "screenshot " << folder / (name + ".png") << "\n"
                                                << tail;
        std::vector<std::string> args = {"--script", folder / (name + ".txt"), folder / "tune.wav"};
        // The one-window view of the whole screen.
        args.insert(args.begin(), headless ? "--headless" : "--desktop");
        return vxtest::PlayerCall{args, folder / "", vxtest::OnX11Display(x.Display()), "", 120};
    };

    vxtest::PlayerRun headless = vxtest::RunPlayer(run("headless", true, ""));
    ASSERT_EQ(headless.status, 0) << headless.err;

    // On the display the script stays at its end while the test looks.
    vxtest::RunningPlayer shown(run("shown", false, "wait 60000\n"));
    ASSERT_TRUE(WaitForFile(folder / "shown.png", shown)) << shown.Stop().err;
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a few refreshes of the window
    vxtest::RgbImage window;
    std::string error;
    // The display's window is titled after the song playing.
    bool captured =
        vxtest::CaptureWindow(x.Display(), "tune.wav - Vortaxis", folder / "window.xwd", &window, &error);
    vxtest::PlayerRun ended = shown.Stop();
    ASSERT_TRUE(captured) << error << "\n" << ended.err;

    std::vector<uint8> expected, ownShot;
    int32 width = 0, height = 0;
    ASSERT_EQ(read_png_rgb24((folder / "headless.png").c_str(), &expected, &width, &height), B_OK);
    ASSERT_EQ(window.width, width);
    ASSERT_EQ(window.height, height);
    EXPECT_EQ(DifferentPixels(window.rgb, expected), 0u) << "the X screenshot against the headless one";
    ASSERT_EQ(read_png_rgb24((folder / "shown.png").c_str(), &ownShot, &width, &height), B_OK);
    EXPECT_EQ(DifferentPixels(window.rgb, ownShot), 0u) << "the X screenshot against the player's own";
}

// Light pixels (text) in the bottom left corner of an X screenshot, where the
// full-screen overlay shows the song.
size_t LitInTheCorner(const vxtest::RgbImage& image) {
    size_t lit = 0;
    for (int32 y = image.height - 200; y < image.height; y++)
        for (int32 x = 0; x < std::min<int32>(image.width, 600); x++)
            lit += image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3] > 128;
    return lit;
}

// In full screen a key of the player shows the song's name, track and time
// over the picture, typed on the X display: none before the key, some after.
TEST(SdlPlayer, AKeyInFullScreenShowsTheSongOverThePicture) {
    vxtest::Xvfb x(1280, 1024);
    if (x.Display().empty())
        GTEST_SKIP() << "no X server to show the sdl backend on: " << x.Error();
    const std::string xdotool = vxtest::FindProgram("xdotool");
    if (xdotool.empty())
        GTEST_SKIP() << "xdotool is not installed";
    ScratchFolder folder;
    // Silence: the scope is a flat line across the middle, the corner black.
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(folder / "tune.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                                22050, std::vector<short>(22050 * 30, 0)));
    std::ofstream(folder / "setup.txt") << "configure\nadd Bivane\nclose FFT Configure\n";
    vxtest::RunningPlayer player({{"--setup", folder / "setup.txt", folder / "tune.wav"},
                                  folder / "",
                                  vxtest::OnX11Display(x.Display()),
                                  "",
                                  120});
    // The engine window, a desktop window of its own; it takes f, and hands
    // space on to the player.
    const std::string title = "FFT Window";
    auto type = [&](const std::string& key) {
        std::string command = "DISPLAY=" + x.Display() + " timeout 20 " + xdotool +
                              " search --sync --onlyvisible --name '^" + title +
                              "$' windowfocus --sync key " + key;
        return std::system(command.c_str()) == 0;
    };
    // The setup ends by closing the panel; keys typed before would take the
    // focus from the window it works in.
    const std::string panelShown = "DISPLAY=" + x.Display() + " " + xdotool +
                                   " search --onlyvisible --name '^FFT Configure$' >/dev/null 2>&1";
    const std::string engineShown = "DISPLAY=" + x.Display() + " timeout 60 " + xdotool +
                                    " search --sync --onlyvisible --name '^" + title + "$' >/dev/null 2>&1";
    ASSERT_EQ(std::system(engineShown.c_str()), 0) << player.Stop().err; // so the panel was opened
    for (int look = 0; look < 240 && std::system(panelShown.c_str()) == 0; look++)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(type("f")) << player.Stop().err;
    vxtest::RgbImage before, after;
    std::string error;
    // The song's start shows the song for 4 s when it comes in full screen
    // (a slow build may start it after f); f itself shows nothing, so the
    // corner is dark within a few seconds and stays so.
    bool dark = false;
    for (int look = 0; look < 40 && !dark; look++) {
        ASSERT_TRUE(vxtest::CaptureWindow(x.Display(), title, folder / "before.xwd", &before, &error))
            << error << "\n"
            << player.Stop().err;
        dark = before.width == 1280 && LitInTheCorner(before) == 0;
        if (!dark)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_EQ(before.width, 1280) << "full screen at the display's size";
    ASSERT_EQ(before.height, 1024);
    EXPECT_TRUE(dark) << "f is the engine's key: no overlay";
    ASSERT_TRUE(type("space")) << player.Stop().err;
    // Shown for 4 s from the key: looked for within 3.
    bool lit = false;
    for (int look = 0; look < 12 && !lit; look++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ASSERT_TRUE(vxtest::CaptureWindow(x.Display(), title, folder / "after.xwd", &after, &error))
            << error << "\n"
            << player.Stop().err;
        lit = LitInTheCorner(after) > 100;
    }
    EXPECT_TRUE(lit) << "no song shown over the picture after space";
    EXPECT_TRUE(player.Running()) << player.Stop().err;
}

// A display smaller than the default screen: the screen takes its size, so
// that nothing is shrunk; a screen asked for larger is shrunk, filtered.
TEST(SdlPlayer, ASmallDisplayGetsAScreenOfItsSize) {
    vxtest::Xvfb x(800, 600);
    if (x.Display().empty())
        GTEST_SKIP() << "no X server to show the sdl backend on: " << x.Error();
    ScratchFolder folder;
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(folder / "tune.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                                22050, std::vector<short>(22050, 3000)));
    const struct {
        std::vector<std::string> screen;
        int32 width, height; // of the screenshot
    } cases[] = {{{}, 800, 600}, {{"--screen", "1024x768x32"}, 1024, 768}};
    for (const auto& c : cases) {
        std::vector<std::string> args = c.screen;
        for (const std::string& word :
             {std::string("--do"), "configure; play 2; screenshot " + (folder / "shot.png"),
              folder / "tune.wav"})
            args.push_back(word);
        vxtest::PlayerRun run =
            vxtest::RunPlayer({args, folder / "", vxtest::OnX11Display(x.Display()), "", 120});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<uint8> shot;
        int32 width = 0, height = 0;
        ASSERT_EQ(read_png_rgb24((folder / "shot.png").c_str(), &shot, &width, &height), B_OK);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

} // namespace
