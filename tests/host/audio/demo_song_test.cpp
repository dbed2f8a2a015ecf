#include "host/audio/demo_song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vxplay {
namespace {

constexpr int64 kWindow = 1024; // the player's default block

// Mean absolute level of both sides in each block-sized window: what the
// strobe looks at.
std::vector<double> LevelPerWindow(const DecodedAudio& song) {
    std::vector<double> levels;
    for (int64 start = 0; start + kWindow <= song.FrameCount(); start += kWindow) {
        double sum = 0;
        for (int64 i = start * 2; i < (start + kWindow) * 2; i++)
            sum += std::abs(double(song.samples[size_t(i)]));
        levels.push_back(sum / double(2 * kWindow));
    }
    return levels;
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

TEST(DemoSong, IsAFewSecondsOfStereoAtCdRateAndTheSameEveryTime) {
    DecodedAudio song = MakeDemoSong();
    EXPECT_EQ(song.sampleRate, 44100);
    EXPECT_GE(song.FrameCount(), 8 * 44100);
    EXPECT_LE(song.FrameCount(), 12 * 44100);
    EXPECT_EQ(song.samples, MakeDemoSong().samples);
    // Loud enough to see, without running into the rails.
    int16 peak = 0;
    for (int16 value : song.samples)
        peak = std::max<int16>(peak, int16(std::abs(int(value))));
    EXPECT_GT(peak, 16000);
    EXPECT_LT(peak, 32767);
}

TEST(DemoSong, HasABeatTheLevelDropsAfter) {
    DecodedAudio song = MakeDemoSong();
    std::vector<double> levels = LevelPerWindow(song);
    double typical = Median(levels);
    // Beats: windows that are the loudest within 4 windows (about 0.1 s) either
    // side and well above the typical level.
    std::vector<size_t> beats;
    for (size_t i = 0; i < levels.size(); i++) {
        size_t first = i < 4 ? 0 : i - 4, last = std::min(levels.size(), i + 5);
        if (levels[i] > 2 * typical && levels[i] == *std::max_element(&levels[first], &levels[0] + last))
            beats.push_back(i);
    }
    ASSERT_GE(beats.size(), 8u) << "a few bars of beats";
    std::vector<double> gaps;
    for (size_t i = 1; i < beats.size(); i++)
        gaps.push_back(double(beats[i] - beats[i - 1]));
    double period = Median(gaps);
    double seconds = period * kWindow / song.sampleRate;
    EXPECT_GT(seconds, 0.25);
    EXPECT_LT(seconds, 1.5);
    for (double gap : gaps)
        EXPECT_NEAR(gap, period, 1.0) << "beats must come at a steady pace";
    // Within half a beat of each peak, the level falls by more than half of it.
    for (size_t beat : beats) {
        double lowest = levels[beat];
        for (size_t i = beat; i < std::min(levels.size(), beat + size_t(period / 2) + 1); i++)
            lowest = std::min(lowest, levels[i]);
        EXPECT_LT(lowest, 0.5 * levels[beat]) << "after the beat at window " << beat;
    }
}

TEST(DemoSong, TheTwoChannelsDiffer) {
    DecodedAudio song = MakeDemoSong();
    double sum = 0, difference = 0, crossed = 0, left = 0, right = 0;
    for (int64 i = 0; i < song.FrameCount(); i++) {
        double l = song.samples[size_t(2 * i)], r = song.samples[size_t(2 * i + 1)];
        sum += (l + r) * (l + r);
        difference += (l - r) * (l - r);
        crossed += l * r;
        left += l * l;
        right += r * r;
    }
    EXPECT_GT(difference, 0.05 * sum);
    EXPECT_LT(crossed / std::sqrt(left * right), 0.95);
}

} // namespace
} // namespace vxplay
