// The player's keys typed on its native windows through the desktop (xdotool
// under Xvfb with openbox), as a listener types them: each shows what it did
// in what the desktop sees (a window, a size, a still picture) or in when the
// player ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/host/audio/sound_files.h"
#include "tests/host/desktop/desktop_session.h"
#include "tests/host/desktop/player_on_display.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;

// Sound whose picture keeps changing: a sweep whose loudness jumps.
void WriteMusic(const std::filesystem::path& path, double seconds) {
    const int rate = 8000;
    std::vector<short> music(size_t(seconds * rate));
    for (size_t i = 0; i < music.size(); i++)
        music[i] = short(12000 * std::sin(double(i) * (0.05 + double(i % 40000) / 4e5)) *
                         ((i / 1500) % 2 ? 1 : 0.3));
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, rate, music));
}

// The engine's and the player's windows, once the setup is over (its panel
// closed, and a moment for the focus it moved to settle); "" if not.
bool WaitForPlay(const vxtest::X11Desktop& desktop, std::string* engine, std::string* bar) {
    *engine = vxtest::OneWindow(desktop, "FFT Window");
    *bar = vxtest::OneWindow(desktop, "vxplay");
    if (engine->empty() || bar->empty() ||
        !vxtest::Within(30, [&] { return desktop.WindowsTitled("FFT Configure").empty(); }))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    return true;
}

// Types `keys` (xdotool's names) into the X window `id`, focused first (as
// a person would, again if the window manager did not focus it at once).
bool Type(const vxtest::X11Desktop& desktop, const std::string& id, const std::string& keys) {
    const bool focused = vxtest::Within(20, [&] {
        std::string active;
        desktop.Run("xdotool windowactivate --sync " + id);
        return desktop.Run("xdotool getactivewindow", &active) && active == id + "\n";
    });
    return focused && desktop.Run("xdotool key --delay 60 " + keys);
}

std::vector<uint8_t> Picture(const vxtest::X11Desktop& desktop, const std::string& id,
                             const std::filesystem::path& scratch) {
    vxtest::RgbImage image;
    if (!desktop.Run("xwd -id " + id + " -silent -nobdrs -out '" + scratch.string() + "'") ||
        !vxtest::ReadXwd(scratch, &image))
        return {};
    return image.rgb;
}

bool SizeIs(const vxtest::X11Desktop& desktop, const std::string& id, int width, int height) {
    std::string out;
    return desktop.Run("xwininfo -id " + id, &out) &&
           out.find("Width: " + std::to_string(width) + "\n") != std::string::npos &&
           out.find("Height: " + std::to_string(height) + "\n") != std::string::npos;
}

TEST(NativeKeys, ThePlayersKeysWorkOnItsDesktopWindows) {
    vxtest::X11Desktop desktop(1280, 1024);
    if (!desktop.Missing().empty())
        GTEST_SKIP() << "no desktop to test on: " << desktop.Missing();
    ScratchFolder folder;
    WriteMusic(folder / "a.wav", 60);
    WriteMusic(folder / "b.wav", 30);
    vxtest::RunningPlayer player(vxtest::PlayerWithOneVisual(
        desktop.Display(), {"--no-audio", folder / "a.wav", folder / "b.wav"}, folder));
    std::string engine, bar;
    ASSERT_TRUE(WaitForPlay(desktop, &engine, &bar)) << player.Stop().err;
    std::string out;
    ASSERT_TRUE(desktop.Run("xwininfo -id " + engine, &out));
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + out.find("Width:"), "Width: %d", &width), 1);
    ASSERT_EQ(std::sscanf(out.c_str() + out.find("Height:"), "Height: %d", &height), 1);

    // F1 in the picture lists the keys; h in the player's window brings that
    // list to the front (and so the keys' focus) again.
    ASSERT_TRUE(Type(desktop, engine, "F1"));
    const std::string keys = vxtest::OneWindow(desktop, "vxplay keys");
    EXPECT_FALSE(keys.empty()) << "after F1";
    // The server put the keys window in front itself; a desktop's focus
    // change right after that is taken for an older one's echo.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(Type(desktop, bar, "h"));
    EXPECT_TRUE(vxtest::Within(10, [&] {
        std::string active;
        return desktop.Run("xdotool getactivewindow", &active) && active == keys + "\n";
    })) << "after h";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    // Escape in the picture leaves the full screen its f gave.
    ASSERT_TRUE(Type(desktop, engine, "f"));
    EXPECT_TRUE(vxtest::Within(10, [&] { return SizeIs(desktop, engine, 1280, 1024); })) << "after f";
    ASSERT_TRUE(Type(desktop, engine, "Escape"));
    EXPECT_TRUE(vxtest::Within(10, [&] { return SizeIs(desktop, engine, width, height); })) << "after Escape";

    // Space pauses: the picture stands still; again, and it moves on.
    const auto scratch = folder / "engine.xwd";
    auto still = [&] {
        const std::vector<uint8_t> first = Picture(desktop, engine, scratch);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return !first.empty() && Picture(desktop, engine, scratch) == first;
    };
    ASSERT_TRUE(Type(desktop, bar, "space"));
    EXPECT_TRUE(vxtest::Within(10, still)) << "paused";
    ASSERT_TRUE(Type(desktop, engine, "space"));
    EXPECT_TRUE(vxtest::Within(10, [&] { return !still(); })) << "playing again";

    // Volume and mute change only the sound (none here): nothing else moves.
    ASSERT_TRUE(Type(desktop, engine, "Up Down Down m m"));

    // n to b, p back to a (b has just started), n to b again: still playing
    // (without p, that second n would have ended the list).
    ASSERT_TRUE(Type(desktop, engine, "n"));
    ASSERT_TRUE(Type(desktop, bar, "p"));
    ASSERT_TRUE(Type(desktop, engine, "n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(player.Running()) << "the list ended: p did not go back";
    // In b (30 s): 25 s on, 20 s back, 15 s on: still in b (without the
    // steps back it would be over).
    ASSERT_TRUE(Type(desktop, bar, "Right Right Right Right Right Left Left Left Left"));
    ASSERT_TRUE(Type(desktop, engine, "Right Right Right"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(player.Running()) << "b ended: Left did not go back";
    // 10 s more is past b's end: the list is over long before b would be.
    ASSERT_TRUE(Type(desktop, engine, "Right Right"));
    EXPECT_TRUE(vxtest::Within(10, [&] { return !player.Running(); })) << "Right did not go on";
    const vxtest::PlayerRun run = player.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(NativeKeys, QInThePictureQuits) {
    vxtest::X11Desktop desktop(1280, 1024);
    if (!desktop.Missing().empty())
        GTEST_SKIP() << "no desktop to test on: " << desktop.Missing();
    ScratchFolder folder;
    WriteMusic(folder / "a.wav", 60);
    vxtest::RunningPlayer player(
        vxtest::PlayerWithOneVisual(desktop.Display(), {"--no-audio", folder / "a.wav"}, folder));
    std::string engine, bar;
    ASSERT_TRUE(WaitForPlay(desktop, &engine, &bar)) << player.Stop().err;
    ASSERT_TRUE(Type(desktop, engine, "q"));
    EXPECT_TRUE(vxtest::Within(20, [&] { return !player.Running(); }));
    const vxtest::PlayerRun run = player.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
}

} // namespace
