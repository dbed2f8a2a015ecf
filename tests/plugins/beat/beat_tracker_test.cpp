// Beat's tracker on click tracks made here: the tempo, and a pulse on every
// click, never faster than the flash limit.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "beat/beat_tracker.h"

namespace {

constexpr double kRate = beat::kSampleRate;
constexpr int32_t kBlock = 1024;

// Clicks (10 ms bursts of 1 kHz, decaying) at `bpm` from `first` seconds on,
// in digital silence, stereo; their times in *clicks.
std::vector<int16_t> ClickTrack(double bpm, double seconds, std::vector<double>* clicks,
                                double first = 0.25) {
    std::vector<int16_t> out(size_t(seconds * kRate) * 2, 0);
    for (double t = first; t < seconds; t += 60.0 / bpm) {
        clicks->push_back(t);
        const size_t start = size_t(std::llround(t * kRate));
        for (size_t i = 0; i < 441 && start + i < out.size() / 2; i++) {
            const double v = 26000 * std::sin(2 * std::numbers::pi * 1000 * double(i) / kRate) *
                             std::exp(-double(i) / 100);
            out[(start + i) * 2] = out[(start + i) * 2 + 1] = int16_t(std::lround(v));
        }
    }
    return out;
}

struct Heard {
    std::vector<double> pulses;
    double bpm = 0;
    std::vector<double> bpmAfter; // the tempo after each block
    int32_t onsets = 0;
};

Heard Listen(const std::vector<int16_t>& samples) {
    beat::Tracker tracker;
    EXPECT_TRUE(tracker.Valid());
    Heard heard;
    const int32_t frames = int32_t(samples.size() / 2);
    for (int32_t start = 0; start < frames; start += kBlock) {
        const int32_t n = std::min(kBlock, frames - start);
        const double blockStart = double(start) / kRate, blockEnd = double(start + n) / kRate;
        beat::BlockBeats b = tracker.Add(samples.data() + size_t(start) * 2, n);
        if (b.pulse) {
            heard.pulses.push_back(b.pulseSeconds);
            // A pulse belongs to the block it is drawn in.
            EXPECT_GE(b.pulseSeconds, blockStart - 0.03);
            EXPECT_LT(b.pulseSeconds, blockEnd + 1e-9);
        }
        heard.onsets += b.onsets;
        heard.bpmAfter.push_back(tracker.Bpm());
    }
    heard.bpm = tracker.Bpm();
    return heard;
}

double Nearest(const std::vector<double>& times, double t) {
    double best = 1e9;
    for (double u : times)
        best = std::min(best, std::fabs(u - t));
    return best;
}

TEST(BeatTracker, ClickTracksGiveTheirTempoAndAPulseOnEveryClick) {
    // The tracker settles within the first seconds; from then on it must
    // hold.
    constexpr double kSettled = 6.0, kSeconds = 16.0;
    for (double bpm : {90.0, 120.0, 174.0}) {
        SCOPED_TRACE(std::to_string(bpm) + " BPM");
        std::vector<double> clicks;
        Heard heard = Listen(ClickTrack(bpm, kSeconds, &clicks));
        EXPECT_NEAR(heard.bpm, bpm, 1.0);
        for (size_t b = size_t(kSettled * kRate / kBlock); b < heard.bpmAfter.size(); b++)
            ASSERT_NEAR(heard.bpmAfter[b], bpm, 1.0) << "after block " << b;
        int32_t checked = 0;
        for (double click : clicks) {
            if (click < kSettled || click > kSeconds - 0.05)
                continue;
            EXPECT_LE(Nearest(heard.pulses, click), 0.020) << "the click at " << click << " s";
            checked++;
        }
        EXPECT_GT(checked, 10);
        for (double pulse : heard.pulses) {
            if (pulse >= kSettled) {
                EXPECT_LE(Nearest(clicks, pulse), 0.020) << "a pulse at " << pulse << " s with no click";
            }
        }
        // aubio's onsets find the clicks too.
        EXPECT_GE(heard.onsets, int32_t(clicks.size()) - 2);
        EXPECT_LE(heard.onsets, int32_t(clicks.size()) + 2);
    }
}

TEST(BeatTracker, EighthNotesCountAsTheBeatTheyDivide) {
    // Clicks on every eighth note at 120 BPM, the quarters louder: a tracker
    // may hear 240, which is shown at half, with pulses on every other click
    // at an even pace.
    std::vector<double> quarters, eighths;
    std::vector<int16_t> song = ClickTrack(120, 16, &quarters);
    std::vector<int16_t> offbeats = ClickTrack(120, 16, &eighths, 0.5);
    for (size_t i = 0; i < song.size(); i++)
        song[i] = int16_t(song[i] + offbeats[i] / 2);
    Heard heard = Listen(song);
    EXPECT_NEAR(heard.bpm, 120, 1.0);
    std::vector<double> late;
    for (double pulse : heard.pulses)
        if (pulse > 6)
            late.push_back(pulse);
    ASSERT_GT(late.size(), 10u);
    for (size_t i = 1; i < late.size(); i++)
        EXPECT_NEAR(late[i] - late[i - 1], 0.5, 0.02) << "after the pulse at " << late[i - 1] << " s";
}

TEST(BeatTracker, PulsesNeverComeFasterThanThreeASecond) {
    for (double bpm : {174.0, 200.0, 240.0, 300.0}) {
        SCOPED_TRACE(std::to_string(bpm) + " BPM");
        std::vector<double> clicks;
        Heard heard = Listen(ClickTrack(bpm, 12, &clicks));
        ASSERT_FALSE(heard.pulses.empty());
        for (size_t i = 1; i < heard.pulses.size(); i++)
            EXPECT_GE(heard.pulses[i] - heard.pulses[i - 1], beat::kMinPulseSeconds - 1e-9);
        for (size_t i = 0; i + 3 < heard.pulses.size(); i++)
            EXPECT_GT(heard.pulses[i + 3] - heard.pulses[i], 1.0) << "four pulses within a second";
    }
}

TEST(BeatTracker, SilenceHasNoBeatAndTheTempoLapsesWhenTheClicksStop) {
    std::vector<int16_t> silence(size_t(5 * kRate) * 2, 0);
    Heard quiet = Listen(silence);
    EXPECT_TRUE(quiet.pulses.empty());
    EXPECT_EQ(quiet.bpm, 0.0);

    std::vector<double> clicks;
    std::vector<int16_t> song = ClickTrack(120, 10, &clicks);
    song.resize(song.size() + size_t(6 * kRate) * 2, 0);
    Heard heard = Listen(song);
    EXPECT_NEAR(heard.bpmAfter[size_t(9.5 * kRate / kBlock)], 120, 1.0);
    EXPECT_EQ(heard.bpm, 0.0) << "six seconds after the last click";
    for (double pulse : heard.pulses)
        EXPECT_LT(pulse, 10.0 + 0.3) << "pulses once the clicks stopped";
}

} // namespace
