// Files dropped on vxplay's windows by another program (a real XDND drag
// source, as a file manager is) replace what plays, in the order given; a
// file that cannot be played is named in one line and the rest play.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/host/audio/sound_files.h"
#include "tests/host/desktop/desktop_session.h"
#include "tests/host/desktop/player_on_display.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;

void WriteTone(const std::filesystem::path& path, double seconds) {
    const int rate = 8000;
    std::vector<short> music(size_t(seconds * rate));
    for (size_t i = 0; i < music.size(); i++)
        music[i] = short(8000 * std::sin(double(i) * 0.07));
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, rate, music));
}

// Drops `files` on the X window `id` as a file manager would.
bool Drop(const vxtest::X11Desktop& desktop, const std::string& id, const std::vector<std::string>& files) {
    std::string command = std::string(VX_XDND_DROP) + " " + id;
    for (const std::string& file : files)
        command += " '" + file + "'";
    return desktop.Run(command);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// On native windows: a drop on the engine's picture, then one on the
// player's window of two songs with a file that is no sound between them.
// The last drop's two short songs play and the player ends by itself, long
// before the first song would have.
TEST(DroppedFiles, FilesDroppedOnAnyWindowReplaceWhatPlays) {
    vxtest::X11Desktop desktop(1280, 1024);
    if (!desktop.Missing().empty())
        GTEST_SKIP() << "no desktop to test on: " << desktop.Missing();
    ScratchFolder folder;
    WriteTone(folder / "long.wav", 120);
    WriteTone(folder / "long too.wav", 120);
    WriteTone(folder / "b.wav", 1.5);
    WriteTone(folder / "a.wav", 1.5);
    std::ofstream(folder / "notes.wav") << "not a sound file\n";

    vxtest::RunningPlayer player(
        vxtest::PlayerWithOneVisual(desktop.Display(), {"--no-audio", folder / "long.wav"}, folder));
    const std::string engine = vxtest::OneWindow(desktop, "FFT Window");
    ASSERT_FALSE(engine.empty()) << player.Stop().err;
    EXPECT_TRUE(Drop(desktop, engine, {folder / "long too.wav"}));
    const std::string bar = vxtest::OneWindow(desktop, "vxplay");
    ASSERT_FALSE(bar.empty()) << player.Stop().err;
    // Given b before a: played so, not in name order.
    EXPECT_TRUE(Drop(desktop, bar, {folder / "b.wav", folder / "notes.wav", folder / "a.wav"}));
    EXPECT_TRUE(vxtest::Within(60, [&] { return !player.Running(); })) << "still playing after the drops";
    const vxtest::PlayerRun run = player.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("playing the dropped '" + (folder / "long too.wav") + "'\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("playing the dropped '" + (folder / "b.wav") + "' and 1 more\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Count(run.err, "notes.wav"), 1u) << run.err;
    EXPECT_LT(run.seconds, 100) << "the first song played on";
}

// On the one-window desktop the window's title names the song playing: the
// dropped songs follow each other in the order given. (No setup: the title
// shows once the first song starts.)
TEST(DroppedFiles, OnTheOneWindowDesktopTheDroppedSongsPlayInTheirOrder) {
    vxtest::X11Desktop desktop(1280, 1024);
    if (!desktop.Missing().empty())
        GTEST_SKIP() << "no desktop to test on: " << desktop.Missing();
    ScratchFolder folder;
    WriteTone(folder / "long.wav", 120);
    WriteTone(folder / "b.wav", 2);
    WriteTone(folder / "a.wav", 2);

    vxtest::RunningPlayer player(vxtest::PlayerWithOneVisual(
        desktop.Display(), {"--desktop", "--setup", "none", "--no-audio", folder / "long.wav"}, folder));
    const std::string window = vxtest::OneWindow(desktop, "long.wav - Vortaxis");
    ASSERT_FALSE(window.empty()) << player.Stop().err;
    ASSERT_TRUE(Drop(desktop, window, {folder / "b.wav", folder / "a.wav"}));
    std::vector<std::string> titles;
    vxtest::Within(60, [&] {
        std::string title;
        if (desktop.Run("xdotool getwindowname " + window, &title) && !title.empty() &&
            (titles.empty() || titles.back() != title))
            titles.push_back(title);
        return !player.Running();
    });
    const vxtest::PlayerRun run = player.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
    auto at = [&](const std::string& title) {
        return std::find(titles.begin(), titles.end(), title + "\n") - titles.begin();
    };
    const auto b = at("b.wav - Vortaxis"), a = at("a.wav - Vortaxis");
    EXPECT_LT(b, ptrdiff_t(titles.size()));
    EXPECT_LT(a, ptrdiff_t(titles.size()));
    EXPECT_LT(b, a) << "b was given first";
}

// Started from the menu (no file) without a sound server, vxplay plays the
// demo; a file dropped on it then plays instead, in a player started afresh
// with it: new windows, and the end comes with the file's end (the demo
// would have ended sooner).
TEST(DroppedFiles, StartedFromTheMenuADroppedFilePlaysInsteadOfTheDemo) {
    vxtest::X11Desktop desktop(1280, 1024);
    if (!desktop.Missing().empty())
        GTEST_SKIP() << "no desktop to test on: " << desktop.Missing();
    ScratchFolder folder;
    WriteTone(folder / "dropped.wav", 12);
    vxtest::PlayerCall call = vxtest::PlayerWithOneVisual(desktop.Display(), {}, folder);
    call.env.push_back({"PULSE_SERVER", "unix:/nonexistent"});
    vxtest::RunningPlayer player(call);
    const std::string demo = vxtest::OneWindow(desktop, "FFT Window");
    ASSERT_FALSE(demo.empty()) << player.Stop().err;
    ASSERT_TRUE(Drop(desktop, demo, {folder / "dropped.wav"}));
    const auto dropped = std::chrono::steady_clock::now();
    // The demo's windows go, the new player's come.
    EXPECT_TRUE(vxtest::Within(30, [&] { return desktop.WindowsTitled("FFT Window").empty(); }))
        << "the demo's picture stayed";
    EXPECT_TRUE(vxtest::Within(30, [&] { return desktop.WindowsTitled("FFT Window").size() == 1; }))
        << "no new picture window";
    EXPECT_TRUE(vxtest::Within(60, [&] { return !player.Running(); }));
    const double afterDrop =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - dropped).count();
    const vxtest::PlayerRun run = player.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("plays the demo"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("playing the dropped '" + (folder / "dropped.wav") + "'"), std::string::npos)
        << run.err;
    EXPECT_GE(afterDrop, 11) << "the dropped file did not play to its end";
}

} // namespace
