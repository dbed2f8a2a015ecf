// The player's keys typed on its native windows through the desktop (xdotool
// under Xvfb with openbox), as a listener types them: each shows what it did
// in what the desktop sees (a window, a size, a still picture), in when the
// player ends, or in what is heard (a private PulseAudio's null sink,
// recorded from its monitor).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

#include "tests/host/audio/sound_files.h"
#include "tests/host/capture/pulse_daemon.h"
#include "tests/host/desktop/changing_music.h"
#include "tests/host/desktop/desktop_session.h"
#include "tests/host/desktop/player_on_display.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;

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
    ASSERT_TRUE(vxtest::WriteChangingMusic(folder / "a.wav", 60));
    ASSERT_TRUE(vxtest::WriteChangingMusic(folder / "b.wav", 30));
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

    // Volume and mute change only the sound (none here, see the test of what
    // is heard below): the keys after them still act.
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

constexpr int kToneRate = 44100;
constexpr double kToneSeconds = 60;

// On the left a tone of one level throughout: 441 Hz, a period of exactly
// 100 frames, so that a window of whole periods has the same RMS wherever it
// starts. On the right the same tone growing from silence to the left's level
// over the song: the ratio of the two says where in the song the sound is,
// whatever the volume.
void WriteTone(const std::filesystem::path& path) {
    std::vector<short> tone;
    const int frames = int(kToneSeconds * kToneRate);
    for (int i = 0; i < frames; i++) {
        const double value = 12000 * std::sin(2 * std::numbers::pi * (i % 100) / 100);
        tone.push_back(short(std::lround(value)));
        tone.push_back(short(std::lround(value * i / frames)));
    }
    ASSERT_TRUE(vxplay::testing::WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kToneRate, tone));
}

// What the sink's monitor has recorded so far (raw 16-bit stereo, growing as
// the sink plays), heard over short windows at its end.
class Heard {
public:
    // 100 ms: 44 periods of the tone.
    static constexpr long long kWindowFrames = 4400;

    explicit Heard(std::filesystem::path path) : fPath(std::move(path)) {}

    // The frames recorded so far: the listener's clock.
    long long Frames() const {
        std::ifstream in(fPath, std::ios::binary | std::ios::ate);
        return in ? (long long)in.tellg() / 4 : 0;
    }

    // The left's RMS over the `back`-th latest window (0: the latest); -1
    // while less has been recorded.
    double Level(int back) const { return Window(back).left; }

    // Where in the song the `back`-th latest window is, in seconds; -1 where
    // nothing sounds.
    double Position(int back) const {
        const Levels levels = Window(back);
        return levels.left > 1000 ? levels.right / levels.left * kToneSeconds : -1;
    }

    // Waits (at most 15 s: the device holds about 0.19 s, more under a
    // sanitizer's load) until the two latest windows both hear `ratio` of
    // `full`: the level a key gave has settled. The latest ratio heard goes
    // to `last`.
    bool SettlesAt(double full, double ratio, double* last) const {
        return vxtest::Within(15, [&] {
            const double latest = Level(0), before = Level(1);
            *last = latest / full;
            return latest >= 0 && before >= 0 && std::abs(latest / full - ratio) <= kTolerance &&
                   std::abs(before / full - ratio) <= kTolerance;
        });
    }

    // The level of the sound once it sounds steadily (two windows within 1 %
    // of each other); -1 if it does not within 30 s.
    double Steady() const {
        double level = -1;
        vxtest::Within(30, [&] {
            const double latest = Level(0), before = Level(1);
            level = (latest + before) / 2;
            return latest > 1000 && before > 1000 && std::abs(latest - before) <= 0.01 * latest;
        });
        return level > 1000 ? level : -1;
    }

private:
    struct Levels {
        double left = -1, right = -1;
    };

    Levels Window(int back) const {
        std::ifstream in(fPath, std::ios::binary | std::ios::ate);
        const long long frames = in ? (long long)in.tellg() / 4 : 0;
        const long long start = frames - (back + 1) * kWindowFrames;
        std::vector<int16_t> samples(2 * kWindowFrames);
        if (start < 0 || !in.seekg(start * 4) ||
            !in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2)))
            return {};
        double left = 0, right = 0;
        for (size_t i = 0; i < samples.size(); i += 2) {
            left += double(samples[i]) * samples[i];
            right += double(samples[i + 1]) * samples[i + 1];
        }
        return {std::sqrt(left / kWindowFrames), std::sqrt(right / kWindowFrames)};
    }

    // Volume steps are tenths apart; the player scales the samples exactly.
    static constexpr double kTolerance = 0.03;
    std::filesystem::path fPath;
};

// Up and Down move the volume in tenths (up to full), m silences the sound
// and brings it back, so does a volume key, and the level holds across a
// seek and a pause: checked in what the sound server plays, as a listener
// hears it, each level against the tone's at full volume.
TEST(NativeKeys, VolumeAndMuteChangeWhatIsHeard) {
    vxtest::X11Desktop desktop(1280, 1024);
    if (!desktop.Missing().empty())
        GTEST_SKIP() << "no desktop to test on: " << desktop.Missing();
    if (!vxtest::PulseDaemon::Installed() || vxtest::FindProgram("parec").empty())
        GTEST_SKIP() << "pulseaudio is not installed (Debian's pulseaudio and pulseaudio-utils): "
                        "what is heard needs a real sound server";
    vxtest::PulseDaemon daemon;
    std::string error;
    ASSERT_TRUE(daemon.Start(&error)) << error;
    ScratchFolder folder;
    WriteTone(folder / "tone.wav");
    ASSERT_TRUE(daemon.Record(folder / "heard.raw", &error)) << error;
    const Heard heard(folder / "heard.raw");
    vxtest::RunningPlayer player(vxtest::PlayerWithOneVisual(desktop.Display(), {folder / "tone.wav"}, folder,
                                                             daemon.ClientEnvironment()));
    std::string engine, bar;
    ASSERT_TRUE(WaitForPlay(desktop, &engine, &bar)) << player.Stop().err;
    const double full = heard.Steady();
    ASSERT_GT(full, 0) << "the tone is not heard steadily";

    struct Step {
        const std::string* window;
        const char* keys;
        double ratio; // of the level at full volume
        const char* what;
        bool seeks = false; // 5 s on: heard further on in the song
    } steps[] = {
        {&engine, "Up Down Down Down", 0.7, "Up at full volume stays there, Down lowers it by tenths"},
        {&bar, "Right", 0.7, "the sound 5 s on keeps the volume", true},
        {&bar, "m", 0, "m silences it"},
        {&engine, "m", 0.7, "m again brings back the level it had"},
        {&bar, "space", 0, "a pause is silent"},
        {&bar, "Up space", 0.8, "the sound resumes at the level set while paused"},
        {&engine, "m", 0, "m silences it"},
        {&bar, "Up", 0.9, "Up brings the sound back a tenth louder"},
        {&engine, "Up Up", 1, "Up raises it to full volume, no further"},
    };
    for (const Step& step : steps) {
        // Where the song is, by the listener's clock.
        const double position = heard.Position(0);
        const long long frames = heard.Frames();
        ASSERT_TRUE(Type(desktop, *step.window, step.keys)) << step.keys;
        // A seek is heard once the song is on by about 5 s more than the
        // time heard since.
        double moved = 0;
        auto seekHeard = [&](int back) {
            const long long heardSince = heard.Frames() - back * Heard::kWindowFrames - frames;
            moved = heard.Position(back) - position - double(heardSince) / kToneRate;
            return heard.Position(back) >= 0 && std::abs(moved - 5) < 1;
        };
        if (step.seeks) {
            EXPECT_TRUE(vxtest::Within(15, [&] { return seekHeard(1) && seekHeard(0); }))
                << step.what << " (" << step.keys << "): the song moved on by " << moved << " s more";
        }
        double last = -1;
        EXPECT_TRUE(heard.SettlesAt(full, step.ratio, &last))
            << step.what << " (" << step.keys << "): heard " << last << " of full volume, not " << step.ratio;
    }
    ASSERT_TRUE(Type(desktop, engine, "q"));
    EXPECT_TRUE(vxtest::Within(20, [&] { return !player.Running(); }));
    const vxtest::PlayerRun run = player.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(NativeKeys, QInThePictureQuits) {
    vxtest::X11Desktop desktop(1280, 1024);
    if (!desktop.Missing().empty())
        GTEST_SKIP() << "no desktop to test on: " << desktop.Missing();
    ScratchFolder folder;
    ASSERT_TRUE(vxtest::WriteChangingMusic(folder / "a.wav", 60));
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
