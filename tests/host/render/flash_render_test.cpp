// The flash guard on vxplay --render: lossless videos decoded back through
// FFmpeg, their flashes counted in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>

#include "tests/host/audio/sound_files.h"
#include "tests/host/render/video_reader.h"
#include "tests/host/vxplay/run_vxplay.h"
#include "tests/platform/graphics/flash_counter.h"

namespace {

using vxplay::testing::ScratchFolder;
using vxplay::testing::WriteSoundFile;

constexpr int kRate = 44100;
constexpr int kBlock = 1024;
constexpr int kSeconds = 2;
constexpr int kFps = 30;
constexpr int kBlocks = (kRate * kSeconds + kBlock - 1) / kBlock;

// Stereo pink noise (white noise through a 1/f filter), a fixed seed.
std::vector<short> PinkNoise() {
    std::mt19937 random(18);
    std::normal_distribution<double> white(0, 1);
    std::vector<short> values;
    double b[2][7] = {};
    for (int i = 0; i < kRate * kSeconds; i++) {
        for (int c = 0; c < 2; c++) {
            double w = white(random), *s = b[c];
            s[0] = 0.99886 * s[0] + w * 0.0555179;
            s[1] = 0.99332 * s[1] + w * 0.0750759;
            s[2] = 0.96900 * s[2] + w * 0.1538520;
            s[3] = 0.86650 * s[3] + w * 0.3104856;
            s[4] = 0.55000 * s[4] + w * 0.5329522;
            s[5] = -0.7616 * s[5] - w * 0.0168980;
            double pink = s[0] + s[1] + s[2] + s[3] + s[4] + s[5] + s[6] + w * 0.5362;
            s[6] = w * 0.115926;
            values.push_back(short(std::clamp(pink * 7000, -32767.0, 32767.0)));
        }
    }
    return values;
}

// A steady tone that falls silent for one block each second: flarion
// flashes once a second.
std::vector<short> OneDropASecond() {
    std::vector<short> values;
    for (int i = 0; i < kRate * kSeconds; i++) {
        bool silent = i % kRate >= kRate / 2 && i % kRate < kRate / 2 + kBlock;
        short v = silent ? 0 : short(16000 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
        values.push_back(v);
        values.push_back(v);
    }
    return values;
}

class FlashRenderTest : public ::testing::Test {
protected:
    // Renders flarion alone in its cell on `song`, losslessly, and decodes
    // every frame.
    vxtest::VideoStreams Render(const std::vector<short>& song, const std::string& name, bool allowFlashing,
                                std::string* err) {
        std::string wav = folder / (name + ".wav"), video = folder / (name + ".mkv");
        EXPECT_TRUE(WriteSoundFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, song));
        std::ofstream(folder / "flarion.txt")
            << "configure\nadd Flarion\nclose FFT Configure\nplay " << kBlocks << "\n";
        std::vector<std::string> args = {
            "--headless", "--block", std::to_string(kBlock), "--script", folder / "flarion.txt",
            "--render",   video,     "--video-codec",        "ffv1",     "--render-window",
            "FFT Window", "--fps",   std::to_string(kFps)};
        if (allowFlashing)
            args.push_back("--allow-flashing");
        args.push_back(wav);
        vxtest::PlayerRun run = vxtest::RunPlayer({args, folder / "", {}, "", 120});
        EXPECT_EQ(run.status, 0) << run.err;
        *err = run.err;
        std::vector<int64> all;
        for (int64 i = 0; i < int64(kSeconds) * kFps; i++)
            all.push_back(i);
        vxtest::VideoStreams streams;
        std::string error;
        EXPECT_TRUE(vxtest::ReadVideo(video, all, &streams, &error)) << error;
        EXPECT_EQ(streams.videoCodec, "ffv1");
        return streams;
    }

    static vxtest::FlashCounts Count(const vxtest::VideoStreams& video) {
        vxtest::FlashCounter counter(4);
        for (const std::vector<uint8>& rgb : video.rgb)
            if (!rgb.empty())
                counter.Add(rgb, video.width, video.height);
        return counter.Worst(kFps);
    }

    ScratchFolder folder;
};

TEST_F(FlashRenderTest, FlarionOnPinkNoiseFlashesAtMostThreeTimesASecondUnlessFlashingIsAllowed) {
    std::vector<short> noise = PinkNoise();
    std::string said;
    vxtest::VideoStreams free = Render(noise, "free", true, &said);
    EXPECT_NE(said.find("flash guard is off"), std::string::npos) << said;
    vxtest::FlashCounts freeCount = Count(free);
    EXPECT_GT(freeCount.general, 3) << "flarion should flash too fast on its own";

    vxtest::VideoStreams guarded = Render(noise, "guarded", false, &said);
    EXPECT_EQ(said.find("flash guard"), std::string::npos) << said;
    ASSERT_EQ(guarded.pictures, free.pictures);
    vxtest::FlashCounts guardedCount = Count(guarded);
    EXPECT_LE(guardedCount.general, 3);
    EXPECT_LE(guardedCount.red, 3);
    // Damped, not frozen: the guarded video still flashes.
    EXPECT_GE(guardedCount.general, 1);
}

TEST_F(FlashRenderTest, OneFlashASecondIsFilmedPixelForPixel) {
    std::vector<short> song = OneDropASecond();
    std::string said;
    vxtest::VideoStreams free = Render(song, "free", true, &said);
    vxtest::VideoStreams guarded = Render(song, "guarded", false, &said);
    vxtest::FlashCounts count = Count(free);
    ASSERT_GE(count.general, 1) << "the song should make flarion flash";
    ASSERT_LE(count.general, 1);
    ASSERT_EQ(guarded.rgb.size(), free.rgb.size());
    for (size_t i = 0; i < free.rgb.size(); i++)
        ASSERT_TRUE(guarded.rgb[i] == free.rgb[i]) << "frame " << i << " differs";
}

} // namespace
