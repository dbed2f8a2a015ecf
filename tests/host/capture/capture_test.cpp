// vxplay --capture --headless against a real sound server: a private
// PulseAudio daemon whose only output is a null sink. paplay plays a tone
// into the sink, vxplay captures the sink's monitor, and the scope's picture
// is what the scope draws for a block of that tone; silence draws a flat line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

#include "platform/graphics/PngWriter.h"
#include "tests/host/audio/sound_files.h"
#include "tests/host/capture/pulse_daemon.h"
#include "tests/host/desktop/desktop_session.h"
#include "tests/host/vxplay/expected_picture.h"
#include "tests/host/vxplay/run_vxplay.h"
#include "tests/platform/backends/sdl/xvfb.h"

namespace {

using vxplay::testing::ScratchFolder;
using vxtest::CellPlugin;

constexpr int kRate = 44100;
constexpr int kBlock = 1024;
// 441 Hz: a period of exactly 100 frames, so a captured block is one of 100
// phases of the tone, whichever frame the capture started at.
constexpr int kPeriod = 100;

// The tone on the left, nothing on the right: the picture shows which side
// the sound came from.
short Tone(int frame) {
    return short(std::lround(12000 * std::sin(2 * std::numbers::pi * (frame % kPeriod) / kPeriod)));
}

std::vector<short> ToneFile(int seconds) {
    std::vector<short> values;
    for (int i = 0; i < seconds * kRate; i++) {
        values.push_back(Tone(i));
        values.push_back(0);
    }
    return values;
}

// The engine window's picture with one scope after a block of `left` and
// silence on the right.
std::vector<uint8> ScopePicture(const std::function<short(int)>& left) {
    vxtest::ExpectedPicture picture(640, 480, B_RGB32, 0);
    picture.Place(0, CellPlugin::kScope);
    std::vector<int16> block;
    for (int i = 0; i < kBlock; i++) {
        block.push_back(left(i));
        block.push_back(0);
    }
    picture.Feed(block);
    return picture.Rgb();
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vxtest::PulseDaemon::Installed())
            GTEST_SKIP() << "pulseaudio is not installed (Debian's pulseaudio and pulseaudio-utils): "
                            "the capture tests need a real sound server";
        std::string error;
        ASSERT_TRUE(daemon.Start(&error)) << error;
    }

    vxtest::PlayerRun Run(std::vector<std::string> args) {
        return vxtest::RunPlayer({args, folder / "", daemon.ClientEnvironment(), "", 120});
    }

    // Captures into the scope as `play` says and takes the engine window's picture.
    std::vector<uint8> Capture(const std::string& name, const std::string& play,
                               std::vector<std::string> device = {}) {
        std::vector<std::string> args = {"--capture"};
        args.insert(args.end(), device.begin(), device.end());
        std::string shot = folder / name;
        args.insert(args.end(), {"--headless", "--block", std::to_string(kBlock), "--do",
                                 "configure; add Bivane; front FFT Configure; close FFT Configure; " + play +
                                     "; shot FFT Window " + shot});
        vxtest::PlayerRun run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<uint8> rgb;
        int32 width = 0, height = 0;
        EXPECT_EQ(read_png_rgb24(shot.c_str(), &rgb, &width, &height), B_OK) << run.err;
        return rgb;
    }

    vxtest::PulseDaemon daemon;
    ScratchFolder folder;
};

TEST_F(CaptureTest, TheScopeFollowsAToneThroughTheSoundServerAndSilenceDrawsAFlatLine) {
    std::vector<uint8> silence = Capture("silence.png", "play 8");
    EXPECT_TRUE(silence == ScopePicture([](int) { return short(0); })) << "silence is not a flat line";

    ASSERT_TRUE(vxplay::testing::WriteSoundFile(folder / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2,
                                                kRate, ToneFile(30)));
    std::string error;
    ASSERT_TRUE(daemon.Play(folder / "tone.wav", &error)) << error;
    std::vector<uint8> tone = Capture("tone.png", "play 20");
    int matched = -1;
    for (int phase = 0; phase < kPeriod && matched < 0; phase++)
        if (tone == ScopePicture([phase](int i) { return Tone(i + phase); }))
            matched = phase;
    EXPECT_GE(matched, 0) << "the picture is no block of the tone";
    EXPECT_FALSE(tone == silence);

    // The tone played by vxplay itself through the output that is not the
    // default, and captured from that output's monitor, both named as
    // --list-devices names them.
    vxtest::PlayerRun list = Run({"--list-devices"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("VortaxisTest  (default)"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("VortaxisOther\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Monitor of VortaxisOther"), std::string::npos) << list.out;
    daemon.StopPlaying();
    // No setup: only the sound it plays counts here, and the built-in setup's
    // 64 chains take long to fill in a sanitizer's build.
    vxtest::RunningPlayer player(
        {{"--output", "VortaxisOther", "--setup", "none", "--headless", folder / "tone.wav"},
         folder / "",
         daemon.ClientEnvironment(),
         "",
         120});
    ASSERT_TRUE(daemon.WaitForStream(&error)) << error << ": " << player.Stop().err;
    std::vector<uint8> named = Capture("named.png", "seconds 1", {"Monitor of VortaxisOther"});
    EXPECT_TRUE(player.Running()) << player.Stop().err;
    bool namedIsTone = false;
    for (int phase = 0; phase < kPeriod && !namedIsTone; phase++)
        namedIsTone = named == ScopePicture([phase](int i) { return Tone(i + phase); });
    EXPECT_TRUE(namedIsTone)
        << "the picture of what vxplay played through the named output is no block of the tone";
}

// Started from the desktop's menu: no file, a display. With the sound server
// there it shows what the machine plays, and q (typed on the X display) ends
// it; without one it plays the demo. Status 0 both ways.
TEST_F(CaptureTest, WithNoFileOnADisplayItShowsTheCaptureOrElseTheDemo) {
    vxtest::Xvfb x(1280, 1024);
    if (x.Display().empty())
        GTEST_SKIP() << "no X server for the display: " << x.Error();
    const std::string xdotool = vxtest::FindProgram("xdotool");
    if (xdotool.empty())
        GTEST_SKIP() << "xdotool is not installed";
    // The user's own setup, one visual: the built-in one's 64 chains take
    // long to fill in a sanitizer's build, and only the start counts here.
    const std::filesystem::path config = folder / "config";
    std::filesystem::create_directories(config / "vortaxis");
    std::ofstream(config / "vortaxis" / "setup") << "configure\nadd Bivane\nclose FFT Configure\n";
    std::vector<std::pair<std::string, std::string>> env = daemon.ClientEnvironment();
    const auto display = vxtest::OnX11Display(x.Display(), true);
    env.insert(env.end(), display.begin(), display.end());
    env.emplace_back("XDG_CONFIG_HOME", config.string());
    vxtest::RunningPlayer capture({{}, folder / "", env, "", 60});
    // Typed into the player's own window once it is up.
    std::string typed = "DISPLAY=" + x.Display() + " timeout 20 " + xdotool +
                        " search --sync --onlyvisible --name '^vxplay$' windowfocus --sync key q";
    // Until it ends: a q typed before its window takes keys is lost, and one
    // that ended it may leave the next search with nothing to find.
    for (int i = 0; i < 10 && capture.Running(); i++) {
        [[maybe_unused]] int typedStatus = std::system(typed.c_str());
        for (int j = 0; j < 50 && capture.Running(); j++)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool quit = !capture.Running();
    vxtest::PlayerRun captured = capture.Stop();
    EXPECT_TRUE(quit) << "q did not end it";
    EXPECT_EQ(captured.status, 0) << captured.err;
    EXPECT_NE(captured.err.find("capturing 'Monitor of VortaxisTest'"), std::string::npos) << captured.err;

    // No sound server: the demo, which ends by itself.
    std::vector<std::pair<std::string, std::string>> none = vxtest::OnX11Display(x.Display());
    none.emplace_back("PULSE_SERVER", "unix:/nonexistent");
    // The demo fills the built-in setup, slowly in a sanitizer's build.
    vxtest::PlayerRun demo = vxtest::RunPlayer({{}, folder / "", none, "", 200});
    EXPECT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(demo.err.find("plays the demo"), std::string::npos) << demo.err;
    // The look for a sound server leaves SDL free to play through its own
    // driver (here the dummy one).
    EXPECT_EQ(demo.err.find("no sound device"), std::string::npos) << demo.err;
}

// Started from the menu with a sound server, it shows what the machine
// plays; a file dropped on its picture (by a real XDND source, under a window
// manager) then plays instead, in a player started afresh with it: the
// picture's window goes and comes back, and the end comes with the file's.
TEST_F(CaptureTest, StartedFromTheMenuADroppedFilePlaysInsteadOfTheCapture) {
    vxtest::X11Desktop desktop(1280, 1024);
    if (!desktop.Missing().empty())
        GTEST_SKIP() << "no desktop to test on: " << desktop.Missing();
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(folder / "dropped.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2,
                                                kRate, ToneFile(4)));
    const std::filesystem::path config = folder / "config";
    std::filesystem::create_directories(config / "vortaxis");
    std::ofstream(config / "vortaxis" / "setup") << "configure\nadd Bivane\nclose FFT Configure\n";
    std::vector<std::pair<std::string, std::string>> env = daemon.ClientEnvironment();
    const auto display = vxtest::OnX11Display(desktop.Display(), true);
    env.insert(env.end(), display.begin(), display.end());
    env.emplace_back("XDG_CONFIG_HOME", config.string());
    vxtest::RunningPlayer player({{}, folder / "", env, "", 120});
    std::vector<std::string> windows;
    ASSERT_TRUE(vxtest::Within(60, [&] {
        windows = desktop.WindowsTitled("FFT Window");
        return windows.size() == 1;
    })) << player.Stop().err;
    ASSERT_TRUE(
        desktop.Run(std::string(VX_XDND_DROP) + " " + windows[0] + " '" + (folder / "dropped.wav") + "'"));
    const auto dropped = std::chrono::steady_clock::now();
    EXPECT_TRUE(vxtest::Within(60, [&] { return desktop.WindowsTitled("FFT Window").empty(); }));
    EXPECT_TRUE(vxtest::Within(60, [&] { return desktop.WindowsTitled("FFT Window").size() == 1; }));
    EXPECT_TRUE(vxtest::Within(60, [&] { return !player.Running(); }));
    const double afterDrop =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - dropped).count();
    const vxtest::PlayerRun run = player.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("capturing 'Monitor of VortaxisTest'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("playing the dropped '" + (folder / "dropped.wav") + "'"), std::string::npos)
        << run.err;
    EXPECT_GE(afterDrop, 3.5) << "the dropped file did not play to its end";
}

TEST_F(CaptureTest, CaptureWithoutASoundServerOrDeviceIsBadInput) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{{"PULSE_SERVER", "unix:" + folder / "no-server"}},
         {"--capture", "--headless"},
         "no sound server answers here"},
        {{}, {"--capture", "No Such Device", "--headless"}, "there is no capture device 'No Such Device'"},
        {{}, {"--capture", "--headless", folder / "song.wav"}, "leave out the files"},
        {{}, {"--capture", "--headless", "--fast"}, "leave out --no-audio and --fast"},
        {{},
         {"--output", "No Such Output", "--headless", "--demo"},
         "there is no output device 'No Such Output'"},
        // Checked even when the script plays nothing through it.
        {{},
         {"--output", "No Such Output", "--headless", "--demo", "--do", "configure"},
         "there is no output device 'No Such Output'"},
    };
    for (Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> env = daemon.ClientEnvironment();
        env.insert(env.end(), c.env.begin(), c.env.end());
        vxtest::PlayerRun run = vxtest::RunPlayer({c.args, folder / "", env, "", 60});
        EXPECT_EQ(run.status, 2) << c.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(vxtest::Lines(run.err).size(), 1u) << run.err;
    }
}

// The lag of a capture is the sound already captured past the block handed
// over: with blocks shorter than what the server delivers at a time, some
// always is.
TEST_F(CaptureTest, TheLagReportOfACaptureCountsTheSoundCapturedAhead) {
    vxtest::PlayerRun run =
        Run({"--capture", "--headless", "--block", "64", "--report-lag", "--do", "play 400"});
    ASSERT_EQ(run.status, 0) << run.err;
    double average = -1, most = -1;
    long long blocks = 0;
    size_t at = run.err.find("lagged the sound by ");
    ASSERT_NE(at, std::string::npos) << run.err;
    ASSERT_EQ(std::sscanf(run.err.c_str() + at,
                          "lagged the sound by %lf ms on average and %lf ms at most over %lld", &average,
                          &most, &blocks),
              3)
        << run.err;
    EXPECT_EQ(blocks, 400);
    EXPECT_GT(most, 0) << run.err;
    EXPECT_GE(most, average);
}

// A sound server that goes away in free play ends the capture with one line
// and a status that says it broke off.
TEST_F(CaptureTest, LosingTheServerInFreePlayIsAFailure) {
    vxtest::RunningPlayer player(
        {{"--capture", "--headless"}, folder / "", daemon.ClientEnvironment(), "", 60});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(player.Running()) << player.Stop().err;
    daemon.Stop();
    for (int i = 0; i < 400 && player.Running(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    vxtest::PlayerRun run = player.Stop();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("went away"), std::string::npos) << run.err;
}

// A server with no output at all (common in containers): SDL's own driver
// would crash on it while starting; the player goes on without sound, and
// what needs an output says in one line that there is none.
TEST(CaptureWithoutSinksTest, APlayerGoesOnWithoutSoundAndCaptureSaysThereIsNoOutput) {
    if (!vxtest::PulseDaemon::Installed())
        GTEST_SKIP() << "pulseaudio is not installed (Debian's pulseaudio and pulseaudio-utils)";
    vxtest::PulseDaemon daemon;
    std::string error;
    ASSERT_TRUE(daemon.Start(&error, false)) << error;
    ScratchFolder folder;
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(folder / "song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2,
                                                kRate, ToneFile(1)));
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--headless", folder / "song.wav"}, 0},
        {{"--headless", "--demo", "--do", "seconds 1"}, 0},
        {{"--list-devices"}, 2},
        {{"--capture", "--headless", "--do", "seconds 1"}, 2},
        {{"--output", "Any", "--headless", "--demo", "--do", "seconds 1"}, 2},
    };
    for (Case& c : cases) {
        vxtest::PlayerRun run = vxtest::RunPlayer({c.args, folder / "", daemon.ClientEnvironment(), "", 60});
        EXPECT_EQ(run.status, c.status) << c.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find("has no output device (no sink)"), std::string::npos)
            << c.args[0] << ": " << run.err;
        EXPECT_EQ(vxtest::Lines(run.err).size(), 1u) << c.args[0] << ": " << run.err;
    }
}

} // namespace
