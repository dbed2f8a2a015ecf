// Loudness's meter against EBU Tech 3341's test signals, synthesised here.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "loudness/loudness_meter.h"

namespace {

constexpr double kRate = loudness::kSampleRate;

// A stereo sine, both channels alike, `dbfs` its peak relative to full
// scale, `phase` its starting phase, appended to `out`; `fadeIn` seconds of
// a raised cosine lead it in.
void AppendSine(std::vector<int16_t>& out, double hz, double dbfs, double seconds, double phase = 0,
                double fadeIn = 0) {
    const double amplitude = 32768.0 * std::pow(10.0, dbfs / 20.0);
    const int64_t frames = std::llround(seconds * kRate);
    for (int64_t i = 0; i < frames; i++) {
        double t = double(i) / kRate;
        double gain = t < fadeIn ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / fadeIn) : 1.0;
        double v = gain * amplitude * std::sin(2 * std::numbers::pi * hz * t + phase);
        auto sample = int16_t(std::lround(std::clamp(v, -32768.0, 32767.0)));
        out.push_back(sample);
        out.push_back(sample);
    }
}

struct Segment {
    double dbfs, seconds;
};

std::vector<int16_t> Tones(std::initializer_list<Segment> segments) {
    std::vector<int16_t> out;
    for (const Segment& s : segments)
        AppendSine(out, 1000, s.dbfs, s.seconds);
    return out;
}

// Feeds `samples` in the engine's blocks of 1024 frames; `each` sees the
// readings after every block.
template <typename Each> loudness::Readings Measure(const std::vector<int16_t>& samples, Each each) {
    loudness::Meter meter;
    EXPECT_TRUE(meter.Valid());
    const int32_t frames = int32_t(samples.size() / 2);
    for (int32_t start = 0; start < frames; start += 1024) {
        meter.Add(samples.data() + size_t(start) * 2, std::min(1024, frames - start));
        each(meter.Read(), double(start + std::min(1024, frames - start)) / kRate);
    }
    return meter.Read();
}

loudness::Readings Measure(const std::vector<int16_t>& samples) {
    return Measure(samples, [](const loudness::Readings&, double) {});
}

TEST(LoudnessMeter, Tech3341SteadyTonesAndToneSequences) {
    struct Case {
        std::string name;
        std::vector<int16_t> signal;
        double integrated;
        bool steady; // momentary and short-term read the same at the end
    };
    const Case cases[] = {
        {"1: -23 dBFS for 20 s", Tones({{-23, 20}}), -23.0, true},
        {"2: -33 dBFS for 20 s", Tones({{-33, 20}}), -33.0, true},
        {"3: -36, -23, -36 dBFS", Tones({{-36, 10}, {-23, 60}, {-36, 10}}), -23.0, false},
        {"4: -72, -36, -23, -36, -72 dBFS", Tones({{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}),
         -23.0, false},
        {"5: -26, -20, -26 dBFS", Tones({{-26, 20}, {-20, 20.1}, {-26, 20}}), -23.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loudness::Readings r = Measure(c.signal);
        EXPECT_NEAR(r.integrated, c.integrated, 0.1);
        if (c.steady) {
            EXPECT_NEAR(r.momentary, c.integrated, 0.1);
            EXPECT_NEAR(r.shortTerm, c.integrated, 0.1);
        }
    }
}

TEST(LoudnessMeter, Tech3341ShortTermAndMomentaryOfAlternatingTones) {
    // Test 9: -20 dBFS for 1.34 s and -30 dBFS for 1.66 s, five times: every
    // three-second window reads -23.0 once the first has filled.
    std::vector<int16_t> signal;
    for (int i = 0; i < 5; i++) {
        AppendSine(signal, 1000, -20, 1.34);
        AppendSine(signal, 1000, -30, 1.66);
    }
    int checked = 0;
    Measure(signal, [&](const loudness::Readings& r, double at) {
        if (at >= 3.05 && at <= 14.9) {
            EXPECT_NEAR(r.shortTerm, -23.0, 0.1) << "at " << at << " s";
            checked++;
        }
    });
    EXPECT_GT(checked, 400);

    // Test 12 in kind: the momentary window (400 ms) sees each tone on its
    // own once it has filled.
    std::vector<int16_t> steps = Tones({{-30, 2}, {-20, 2}});
    Measure(steps, [](const loudness::Readings& r, double at) {
        if (at > 1.5 && at < 2.0) {
            EXPECT_NEAR(r.momentary, -30.0, 0.1) << "at " << at << " s";
        }
        if (at > 3.5) {
            EXPECT_NEAR(r.momentary, -20.0, 0.1) << "at " << at << " s";
        }
    });
}

TEST(LoudnessMeter, Tech3341TruePeaks) {
    // The sines at a quarter, a sixth and an eighth of the rate, placed so
    // that their samples miss the peaks, and one whose samples reach full
    // scale while the signal between them goes 3 dB above it. Each fades in
    // over 20 ms, so that the steady tone is measured rather than the
    // ringing of a hard start.
    struct Case {
        std::string name;
        double hz, dbfs, phaseDegrees, truePeak;
    };
    const double fs = kRate;
    const Case cases[] = {
        {"15: fs/4 at -6 dBFS, 0 degrees", fs / 4, -6, 0, -6.0},
        {"16: fs/4 at -6 dBFS, 45 degrees", fs / 4, -6, 45, -6.0},
        {"17: fs/6 at -6 dBFS, 60 degrees", fs / 6, -6, 60, -6.0},
        {"18: fs/8 at -6 dBFS, 67.5 degrees", fs / 8, -6, 67.5, -6.0},
        {"19: fs/4 at +3 dBTP, 45 degrees", fs / 4, 3.0103, 45, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> signal;
        AppendSine(signal, c.hz, c.dbfs, 1.0, c.phaseDegrees * std::numbers::pi / 180, 0.02);
        loudness::Readings r = Measure(signal);
        EXPECT_NEAR(r.truePeak, c.truePeak, 0.2);
        EXPECT_NEAR(r.blockPeak, c.truePeak, 0.2);
    }
}

// Two songs of Tech 3341's steady tones, the louder first or last: after the
// second song starts the integrated loudness and the true peak are the
// second's alone, while the momentary and short-term windows carry on over
// the change.
TEST(LoudnessMeter, ANewSongStartsItsOwnIntegratedLoudnessAndTruePeak) {
    struct Case {
        double first, second; // dBFS of each song's 1 kHz tone, 20 s each
    };
    for (const Case c : {Case{-23, -33}, Case{-33, -23}, Case{-20, -26}}) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second << " dBFS");
        const auto first = Tones({{c.first, 20}}), second = Tones({{c.second, 20}});
        loudness::Meter meter;
        auto feed = [&](const std::vector<int16_t>& samples) {
            const int32_t frames = int32_t(samples.size() / 2);
            for (int32_t start = 0; start < frames; start += 1024)
                meter.Add(samples.data() + size_t(start) * 2, std::min(1024, frames - start));
        };
        feed(first);
        ASSERT_NEAR(meter.Read().integrated, c.first, 0.1);
        meter.StartSong();
        const loudness::Readings atChange = meter.Read();
        EXPECT_TRUE(std::isinf(atChange.integrated) && atChange.integrated < 0)
            << "nothing of the new song yet";
        EXPECT_TRUE(std::isinf(atChange.truePeak) && atChange.truePeak < 0);
        EXPECT_NEAR(atChange.shortTerm, c.first, 0.1) << "the window still hears the first song";
        EXPECT_NEAR(atChange.momentary, c.first, 0.1);
        feed(second);
        const loudness::Readings r = meter.Read();
        EXPECT_NEAR(r.integrated, c.second, 0.1);
        EXPECT_NEAR(r.shortTerm, c.second, 0.1);
        // A sine's true peak is its peak.
        EXPECT_NEAR(r.truePeak, c.second, 0.2);
    }
}

TEST(LoudnessMeter, SilenceReadsNothingAndResetForgets) {
    std::vector<int16_t> silence(size_t(kRate) * 2 * 2, 0);
    loudness::Readings quiet = Measure(silence);
    EXPECT_TRUE(std::isinf(quiet.integrated) && quiet.integrated < 0);
    EXPECT_TRUE(std::isinf(quiet.truePeak) && quiet.truePeak < 0);
    EXPECT_LT(quiet.momentary, -70);

    loudness::Meter meter;
    std::vector<int16_t> tone = Tones({{-23, 5}});
    meter.Add(tone.data(), int32_t(tone.size() / 2));
    ASSERT_NEAR(meter.Read().integrated, -23.0, 0.1);
    meter.Reset();
    EXPECT_TRUE(std::isinf(meter.Read().integrated));
    meter.Add(nullptr, 100); // ignored
    meter.Add(tone.data(), 0);
    EXPECT_TRUE(std::isinf(meter.Read().truePeak));
}

} // namespace
