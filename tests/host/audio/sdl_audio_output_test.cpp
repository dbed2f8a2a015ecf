// Through SDL's real audio code, played into SDL's dummy driver, which takes
// buffers at the real pace without a sound card.
#include "host/audio/sdl_audio_output.h"

#include "host/audio/block_source.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

#include "host/audio/pacer.h"
#include "tests/host/audio/pacer_fakes.h"

namespace vxplay {
namespace {

// Chooses SDL's audio driver for one test; SDL reads the variable when its
// audio starts.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER"))
            fOld = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (fOld)
            setenv("SDL_AUDIODRIVER", fOld->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> fOld;
};

// Where SDL's disk driver writes what a device plays; each device opened
// starts the file anew.
class DiskOutput {
public:
    DiskOutput()
        : fDriver("disk"),
          fPath(::testing::TempDir() + "vx_sdl_disk_output_" + std::to_string(getpid()) + ".raw") {
        setenv("SDL_DISKAUDIOFILE", fPath.c_str(), 1);
    }
    ~DiskOutput() {
        unsetenv("SDL_DISKAUDIOFILE");
        std::remove(fPath.c_str());
    }
    // The interleaved samples the latest device played.
    std::vector<int16> Played() const {
        std::ifstream file(fPath, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<int16> samples(bytes.size() / sizeof(int16));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16));
        return samples;
    }

private:
    AudioDriver fDriver;
    std::string fPath;
};

// SDL's audio threads of this process ("SDLAudioP2" and so on, one per open
// playback device).
int AudioThreads() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int threads = 0;
    while (dirent* task = readdir(tasks)) {
        std::string comm;
        std::getline(std::ifstream(std::string("/proc/self/task/") + task->d_name + "/comm"), comm);
        threads += comm.rfind("SDLAudioP", 0) == 0;
    }
    closedir(tasks);
    return threads;
}

// Waits (boundedly) until no SDL audio thread is left: a closed device's
// thread drains the sound for a moment first.
bool NoAudioThreadSoon() {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (AudioThreads() != 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return AudioThreads() == 0;
}

// Waits (boundedly) until the output has played past `frames`.
bool PlayPast(SdlAudioOutput& output, int64 frames) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (output.FramesPlayed() <= frames && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return output.FramesPlayed() > frames;
}

// Each frame tells where it lies: left counts up, right tells the sound.
BlockSource Numbered(int64 frames, int16 tag) {
    DecodedAudio audio;
    audio.sampleRate = 44100;
    for (int64 i = 0; i < frames; i++) {
        audio.samples.push_back(int16(i % 32000));
        audio.samples.push_back(tag);
    }
    BlockSource source;
    std::string error;
    EXPECT_TRUE(BlockSource::Make(std::move(audio), 1024, source, error)) << error;
    return source;
}

BlockSource Tone(int64 frames, int64 framesPerBlock, int32 rate) {
    DecodedAudio audio;
    audio.sampleRate = rate;
    for (int64 i = 0; i < frames; i++) {
        audio.samples.push_back(int16((i % 100) * 300 - 15000));
        audio.samples.push_back(int16(15000 - (i % 50) * 600));
    }
    BlockSource source;
    std::string error;
    EXPECT_TRUE(BlockSource::Make(std::move(audio), framesPerBlock, source, error)) << error;
    return source;
}

// Feeds a whole file the way the player does; the sound must end by itself
// within a generous bound, else the pacer is stopped and the test fails.
std::vector<int64> FeedToTheEnd(Pacer& pacer, BlockSource& source) {
    pacer.Begin(source);
    std::future<std::vector<int64>> feeder = std::async(std::launch::async, [&] {
        std::vector<int64> handed;
        for (int64 index; (index = pacer.NextBlock()) != kNoMoreBlocks;)
            handed.push_back(index);
        return handed;
    });
    if (feeder.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        pacer.Stop();
        ADD_FAILURE() << "the sound never ended";
    }
    return feeder.get();
}

TEST(SdlAudioOutput, PacesBlocksByWhatTheDeviceHasPlayed) {
    AudioDriver driver("dummy");
    SdlAudioOutput output;
    SteadyPacerClock clock;
    std::vector<std::string> notices;
    Pacer pacer(PacingMode::kAudio, clock, &output,
                [&](const std::string& line) { notices.push_back(line); });
    // Two files at different rates: the device is opened again for the second.
    for (int32 rate : {44100, 22050}) {
        SCOPED_TRACE(rate);
        BlockSource source = Tone(rate / 4, 256, rate);
        std::vector<int64> handed = FeedToTheEnd(pacer, source);
        EXPECT_EQ(pacer.Mode(), PacingMode::kAudio);
        ASSERT_FALSE(handed.empty());
        // The device may have played the first blocks before a loaded machine
        // lets the feeder run; those are skipped, but playback starts at the top.
        EXPECT_LT(handed.front(), source.BlockCount() / 2);
        for (size_t i = 1; i < handed.size(); i++)
            EXPECT_GT(handed[i], handed[i - 1]);
        EXPECT_LT(handed.back(), source.BlockCount());
        EXPECT_GE(output.FramesPlayed(), source.FrameCount());
        EXPECT_FALSE(output.Lost());
    }
    EXPECT_TRUE(notices.empty());
}

TEST(SdlAudioOutput, HeldSoundStandsStill) {
    AudioDriver driver("dummy");
    SdlAudioOutput output;
    BlockSource source = Tone(44100, 1024, 44100);
    std::string error;
    ASSERT_TRUE(output.Play(source, source.SampleRate(), error)) << error;
    // Wait (boundedly) until the device has taken some sound.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (output.FramesPlayed() == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(output.FramesPlayed(), 0);
    output.SetPaused(true);
    int64 held = output.FramesPlayed();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(output.FramesPlayed(), held);
    output.SetPaused(false);
    output.Stop();
}

// Held, no device stays open (SDL would feed a paused one silence at the
// full rate); resumed, the sound goes on from the frame heard, with what the
// closed device had taken beyond it played again. A new sound starts on a
// fresh device, not after what the last one still held.
TEST(SdlAudioOutput, AHeldSoundResumesFromTheFrameHeardWithNoDeviceOpenMeanwhile) {
    DiskOutput disk;
    SdlAudioOutput output;
    BlockSource first = Numbered(44100 * 5, 1);
    std::string error;
    ASSERT_TRUE(output.Play(first, 44100, error)) << error;
    ASSERT_TRUE(PlayPast(output, 10000));
    EXPECT_EQ(AudioThreads(), 1);
    output.SetPaused(true);
    const int64 held = output.FramesPlayed();
    EXPECT_TRUE(NoAudioThreadSoon());
    EXPECT_EQ(output.FramesPlayed(), held);
    output.SetPaused(false);
    EXPECT_FALSE(output.Lost());
    ASSERT_TRUE(PlayPast(output, held + 2000));
    output.Stop();
    EXPECT_TRUE(NoAudioThreadSoon());
    // A device opened paused plays silence until it is started, as much as
    // its thread gets to before then (a slow machine: a buffer or more).
    auto firstSounding = [](const std::vector<int16>& samples) {
        size_t at = 0;
        while (at + 1 < samples.size() && samples[at] == 0 && samples[at + 1] == 0)
            at += 2;
        return at;
    };
    std::vector<int16> played = disk.Played();
    size_t start = firstSounding(played);
    ASSERT_GE(played.size(), start + 2u * 2000);
    for (int64 i = 0; i < 2000; i++) {
        ASSERT_EQ(played[start + size_t(2 * i)], int16((held + i) % 32000))
            << "frame " << i << " after resuming";
        ASSERT_EQ(played[start + size_t(2 * i + 1)], 1);
    }

    BlockSource second = Numbered(44100, 2);
    ASSERT_TRUE(output.Play(second, 44100, error)) << error;
    ASSERT_TRUE(PlayPast(output, 0));
    output.Stop();
    ASSERT_TRUE(NoAudioThreadSoon());
    played = disk.Played();
    start = firstSounding(played);
    ASSERT_GE(played.size(), start + 2u);
    EXPECT_EQ(played[start], 0);
    EXPECT_EQ(played[start + 1], 2) << "the new sound comes first";
}

TEST(SdlAudioOutput, NoDeviceFallsBackToTheFileRateWithOneNotice) {
    AudioDriver driver("no-such-driver");
    SdlAudioOutput output;
    testing::ManualClock clock;
    std::vector<std::string> notices;
    Pacer pacer(PacingMode::kAudio, clock, &output,
                [&](const std::string& line) { notices.push_back(line); });
    BlockSource source = Tone(4 * 128, 128, 8000);
    for (int file = 0; file < 2; file++) {
        bigtime_t start = clock.Now();
        pacer.Begin(source);
        for (int64 expected = 0; expected < source.BlockCount(); expected++)
            ASSERT_EQ(pacer.NextBlock(), expected);
        EXPECT_EQ(pacer.NextBlock(), kNoMoreBlocks);
        EXPECT_GE(clock.Now() - start, 4 * 128 * 1000000 / 8000);
    }
    EXPECT_EQ(pacer.Mode(), PacingMode::kNoAudio);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("no sound device"), std::string::npos) << notices[0];
}

} // namespace
} // namespace vxplay
