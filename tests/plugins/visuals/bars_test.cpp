// Spectrum's analysis and drawing against values worked out here: the
// weightings against the sound level meter standard's table, sines at band
// centres, pink noise in octave bands, the meters, the bars and the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "common/power_bins.h"
#include "signals.h"
#include "spectrum/bands.h"
#include "spectrum/bars_settings.h"
#include "spectrum/bars_view.h"

namespace {

using spectrum::Weighting;
using visual_test::kBlockFrames;

constexpr int32_t kLength = 8192;

// The levels of every band after `blocks` blocks of a signal, as Spectrum
// computes them (both channels' power, averaged).
class Analyser {
public:
    Analyser(int perOctave, Weighting weighting)
        : fBands(spectrum::MakeBands(perOctave)), fHistory(kLength), fSpectrum(kLength),
          fTaps(spectrum::MakeTaps(fBands, fSpectrum.Bins(), fSpectrum.BinHz(), weighting)) {}

    const std::vector<spectrum::Band>& Bands() const { return fBands; }

    void Push(const std::vector<int16_t>& block) { fHistory.Push(block.data(), int32_t(block.size())); }

    std::vector<float> Levels() {
        std::vector<float> power(size_t(fSpectrum.Bins()), 0.0f);
        fSpectrum.Accumulate(fHistory, 0, 0.5f, power.data());
        fSpectrum.Accumulate(fHistory, 1, 0.5f, power.data());
        std::vector<float> levels(fBands.size());
        spectrum::BandLevels(fTaps, power.data(), fSpectrum.Bins(), -200.0f, levels.data());
        return levels;
    }

    // The bands' power (linear) added up over calls.
    void AddPower(std::vector<double>& sum) {
        const auto levels = Levels();
        for (size_t i = 0; i < levels.size(); i++)
            sum[i] += std::pow(10.0, levels[i] / 10.0);
    }

private:
    std::vector<spectrum::Band> fBands;
    visuals::SampleHistory fHistory;
    visuals::PowerSpectrum fSpectrum;
    spectrum::BandTaps fTaps;
};

TEST(SpectrumWeighting, MatchesTheStandardsTable) {
    struct Case {
        double hz, a, c;
    };
    // The sound level meter standard's A and C weightings, tabled at the exact
    // base-ten frequencies 1000 * 10^(n / 10) of the nominal 31.5 Hz to 10 kHz.
    const Case cases[] = {
        {1000.0 * std::pow(10.0, -1.5), -39.4, -3.0}, {100.0, -19.1, -0.3},  {1000.0, 0.0, 0.0},
        {1000.0 * std::pow(10.0, 0.6), 1.0, -0.8},    {10000.0, -2.5, -4.4},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(spectrum::WeightingDb(Weighting::kA, c.hz), c.a, 0.1) << c.hz << " Hz";
        EXPECT_NEAR(spectrum::WeightingDb(Weighting::kC, c.hz), c.c, 0.1) << c.hz << " Hz";
        EXPECT_EQ(spectrum::WeightingDb(Weighting::kNone, c.hz), 0.0);
    }
}

TEST(SpectrumBands, FractionalOctavesFrom20HzTo20kHz) {
    struct Case {
        int perOctave;
        size_t count;
        double lowest, highest;
    };
    // Base-ten midband frequencies, 1000 * 10^(0.3 x / b) (odd b) or
    // 1000 * 10^(0.3 (2x + 1) / (2b)) (even b).
    const Case cases[] = {
        {1, 10, 31.623, 15848.9},
        {2, 20, 26.607, 18836.5},
        {3, 31, 19.953, 19952.6},
        {24, 242, 19.668, 20241.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perOctave);
        const auto bands = spectrum::MakeBands(c.perOctave);
        ASSERT_EQ(bands.size(), c.count);
        EXPECT_NEAR(bands.front().centre, c.lowest, c.lowest * 1e-4);
        EXPECT_NEAR(bands.back().centre, c.highest, c.highest * 1e-4);
        const double edgeRatio = std::pow(10.0, 0.3 / c.perOctave);
        for (size_t i = 0; i < bands.size(); i++) {
            EXPECT_NEAR(bands[i].high / bands[i].low, edgeRatio, 1e-9);
            EXPECT_NEAR(bands[i].centre * bands[i].centre, bands[i].low * bands[i].high,
                        bands[i].centre * 1e-6);
            if (i > 0) {
                EXPECT_NEAR(bands[i].low, bands[i - 1].high, bands[i].low * 1e-9);
            }
        }
    }
    EXPECT_TRUE(spectrum::MakeBands(0).empty());
    EXPECT_TRUE(spectrum::MakeBands(25).empty());
}

TEST(SpectrumBands, ASineAtEachBandsCentreLightsThatBandAlone) {
    struct Case {
        int perOctave;
        double fromHz; // bands at least about six bins wide
    };
    const Case cases[] = {{1, 30}, {3, 150}, {6, 300}, {12, 600}, {24, 1200}};
    const double amplitude = 10000.0;
    const double expected = 20.0 * std::log10(amplitude / 32768.0);
    for (const Case& c : cases) {
        const auto bands = spectrum::MakeBands(c.perOctave);
        for (size_t band = 0; band < bands.size(); band++) {
            if (bands[band].centre < c.fromHz || bands[band].centre > 18000)
                continue;
            SCOPED_TRACE(testing::Message()
                         << "1/" << c.perOctave << " octave at " << bands[band].centre << " Hz");
            Analyser analyser(c.perOctave, Weighting::kNone);
            analyser.Push(visual_test::Sine(bands[band].centre, amplitude, 0, kLength));
            const auto levels = analyser.Levels();
            EXPECT_NEAR(levels[band], expected, 0.5);
            for (size_t other = 0; other < bands.size(); other++) {
                const size_t distance = other > band ? other - band : band - other;
                if (distance == 1) {
                    EXPECT_LT(levels[other], expected - 20.0) << "neighbour " << bands[other].centre;
                } else if (distance > 1) {
                    EXPECT_LT(levels[other], expected - 40.0) << "band " << bands[other].centre;
                }
            }
        }
    }
}

TEST(SpectrumBands, TheWeightingScalesABandByItsGain) {
    for (const auto& [weighting, hz] : {std::pair{Weighting::kA, 100.0}, std::pair{Weighting::kC, 10000.0},
                                        std::pair{Weighting::kA, 4000.0}}) {
        const auto bands = spectrum::MakeBands(1);
        const double tone_hz = hz; // a lambda captures variables, not bindings
        const size_t band =
            size_t(std::min_element(bands.begin(), bands.end(),
                                    [tone_hz](const auto& a, const auto& b) {
                                        return std::abs(a.centre - tone_hz) < std::abs(b.centre - tone_hz);
                                    }) -
                   bands.begin());
        Analyser flat(1, Weighting::kNone), weighted(1, weighting);
        const auto tone = visual_test::Sine(hz, 8000.0, 0, kLength);
        flat.Push(tone);
        weighted.Push(tone);
        EXPECT_NEAR(weighted.Levels()[band] - flat.Levels()[band], spectrum::WeightingDb(weighting, hz), 0.2)
            << hz;
    }
}

TEST(SpectrumBands, PinkNoiseGivesFlatOctaveBands) {
    Analyser analyser(1, Weighting::kNone);
    visual_test::PinkNoise pink(1234);
    std::vector<double> sum(analyser.Bands().size(), 0.0);
    for (int block = 0; block < 8; block++) // fill the history first
        analyser.Push(pink.Block(kBlockFrames, 3000.0));
    for (int block = 0; block < 640; block++) {
        analyser.Push(pink.Block(kBlockFrames, 3000.0));
        analyser.AddPower(sum);
    }
    std::vector<double> db;
    for (double s : sum)
        db.push_back(10.0 * std::log10(s / 640.0));
    const double mean = std::accumulate(db.begin(), db.end(), 0.0) / double(db.size());
    for (size_t i = 0; i < db.size(); i++)
        EXPECT_NEAR(db[i], mean, 1.0) << analyser.Bands()[i].centre << " Hz";
}

TEST(SpectrumMeters, BarsRiseAtOnceFallSmoothlyAndPeaksHoldThenFall) {
    spectrum::Meter meter;
    const float floor = -72.0f;
    auto step = [&](float level) { spectrum::UpdateMeters(&level, 1, 0.5f, 3.0f, floor, &meter); };
    step(-10.0f);
    EXPECT_EQ(meter.shown, -10.0f);
    EXPECT_EQ(meter.peak, -10.0f);
    step(-30.0f);
    EXPECT_FLOAT_EQ(meter.shown, -20.0f); // halfway: smoothing 0.5
    for (int i = 1; i < spectrum::kPeakHoldBlocks; i++)
        step(-30.0f);
    EXPECT_EQ(meter.peak, -10.0f) << "held for the blocks after the peak";
    step(-30.0f);
    EXPECT_FLOAT_EQ(meter.peak, -13.0f) << "falls 3 dB a block";
    step(-100.0f);
    EXPECT_GE(meter.shown, floor);
    // A silent band rests on the floor.
    for (int i = 0; i < 200; i++)
        step(-300.0f);
    EXPECT_FLOAT_EQ(meter.shown, floor);
    EXPECT_FLOAT_EQ(meter.peak, floor);
}

TEST(SpectrumView, ABarRisesToItsLevelInTheColumnsOfItsBand) {
    const auto bands = spectrum::MakeBands(3);
    struct Case {
        int32_t width, height;
        size_t band;
        float level;
    };
    const Case cases[] = {
        {640, 480, 17, -36.0f}, {80, 60, 3, 0.0f}, {1920, 1080, 30, -18.0f}, {256, 256, 0, -60.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " band " << c.band);
        const auto columns = spectrum::MakeColumns(bands, c.width);
        const auto gradient = spectrum::MakeGradient(c.height);
        std::vector<spectrum::Meter> meters(bands.size(), spectrum::Meter{-72.0f, -72.0f, 0});
        meters[c.band] = {c.level, c.level, 0};
        std::vector<int32_t> rows(spectrum::ScratchValues(c.width, c.height));
        std::vector<uint32_t> pixels(size_t(c.width) * size_t(c.height), 0xDEADBEEF);
        spectrum::Draw(pixels.data(), c.width, c.height, columns.data(), meters.data(), 72.0f,
                       gradient.data(), 0xFFFFFF, rows.data());
        // The band's place on the axis from 20 Hz to 20 kHz.
        const double left = std::log(bands[c.band].low / 20.0) / std::log(1000.0) * c.width;
        const double right = std::log(bands[c.band].high / 20.0) / std::log(1000.0) * c.width;
        const int32_t barRows = int32_t(std::lround((c.level + 72.0f) / 72.0f * float(c.height)));
        int32_t lit = 0;
        for (int32_t x = 0; x < c.width; x++) {
            int32_t height = 0;
            for (int32_t y = 0; y < c.height; y++)
                height += pixels[size_t(y) * size_t(c.width) + size_t(x)] == gradient[size_t(y)] ? 1 : 0;
            if (height == 0)
                continue;
            lit++;
            EXPECT_GE(x + 1, left) << "column " << x;
            EXPECT_LE(x, right) << "column " << x;
            EXPECT_NEAR(height, barRows, 2) << "column " << x; // the peak mark covers the top two
        }
        EXPECT_GE(lit, 1);
        for (uint32_t pixel : pixels)
            ASSERT_EQ(pixel >> 24, 0u) << "every pixel drawn";
    }
}

// Every pixel against its column's bar and mark worked out on its own, for
// bands of several widths (so that columns share bands, or bands share
// columns), marks over bars and at the top, levels beyond the range, empty
// bands and a mark in black.
TEST(SpectrumView, EachPixelIsItsColumnsBarOrMark) {
    std::mt19937 random(21);
    std::uniform_real_distribution<float> level(-90.0f, 6.0f);
    struct Case {
        int32_t perOctave, width, height;
        float rangeDb;
        uint32_t markColor;
    };
    const Case cases[] = {{3, 640, 480, 72.0f, 0xFFFFFF},
                          {24, 80, 60, 72.0f, 0xFFFFFF},
                          {1, 333, 201, 20.0f, 0x000000},
                          {12, 1920, 1080, 100.0f, 0x8080FF},
                          {6, 7, 5, 72.0f, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "1/" << c.perOctave << " " << c.width << "x" << c.height);
        const auto bands = spectrum::MakeBands(c.perOctave);
        const auto columns = spectrum::MakeColumns(bands, c.width);
        const auto gradient = spectrum::MakeGradient(c.height);
        std::vector<int32_t> scratch(spectrum::ScratchValues(c.width, c.height));
        for (int round = 0; round < 4; round++) {
            std::vector<spectrum::Meter> meters(bands.size());
            for (auto& m : meters) {
                const float a = level(random), b = level(random);
                m = {std::min(a, b), round == 1 ? std::min(a, b) : std::max(a, b), 0};
                if (round == 2 && random() % 3 == 0)
                    m = {-200.0f, -200.0f, 0}; // nothing there
            }
            std::vector<uint32_t> pixels(size_t(c.width) * size_t(c.height), 0xDEADBEEF);
            spectrum::Draw(pixels.data(), c.width, c.height, columns.data(), meters.data(), c.rangeDb,
                           gradient.data(), c.markColor, scratch.data());
            // A level's row: 0 dB at the top, -range at the bottom.
            auto rowOf = [&](float db) {
                const float fraction = std::clamp((db + c.rangeDb) / c.rangeDb, 0.0f, 1.0f);
                return c.height - int32_t(std::lround(fraction * float(c.height)));
            };
            for (int32_t x = 0; x < c.width; x++) {
                const spectrum::Column& column = columns[size_t(x)];
                int32_t top = c.height, mark = -10;
                if (column.first <= column.last && !column.gap) {
                    float shown = -1e9f, peak = -1e9f;
                    for (int32_t b = column.first; b <= column.last; b++) {
                        shown = std::max(shown, meters[size_t(b)].shown);
                        peak = std::max(peak, meters[size_t(b)].peak);
                    }
                    top = rowOf(shown);
                    if (peak > -c.rangeDb)
                        mark = std::max(0, rowOf(peak) - 2);
                }
                for (int32_t y = 0; y < c.height; y++) {
                    const uint32_t expected = y == mark || y == mark + 1 ? c.markColor
                                              : y >= top                 ? gradient[size_t(y)]
                                                                         : 0u;
                    ASSERT_EQ(pixels[size_t(y) * size_t(c.width) + size_t(x)], expected)
                        << "round " << round << " column " << x << " row " << y;
                }
            }
        }
    }
}

TEST(SpectrumSettings, TypedTextIsTakenOrRefusedWithAReason) {
    struct Case {
        std::vector<std::string> texts;
        const char* refusal; // a word of the message; null: taken
    };
    const Case cases[] = {
        {{"1/3", "A", "72", "0.6", "20"}, nullptr},
        {{"24", "c", " 100 ", "0", "1"}, nullptr},
        {{"1/1", "none", "10", "0.95", "200"}, nullptr},
        {{"1/5", "A", "72", "0.6", "20"}, "Bands"},
        {{"1/48", "A", "72", "0.6", "20"}, "Bands"},
        {{"", "A", "72", "0.6", "20"}, "Bands"},
        {{"1/3", "B", "72", "0.6", "20"}, "Weighting"},
        {{"1/3", "A", "0", "0.6", "20"}, "Range"},
        {{"1/3", "A", "72dB", "0.6", "20"}, "Range"},
        {{"1/3", "A", "72", "1", "20"}, "Smoothing"},
        {{"1/3", "A", "72", "0.6", "-5"}, "Peak fall"},
        {{"1/3", "A", "72", "0.6", "nan"}, "Peak fall"},
        {{"1/3", "A"}, "missing"},
    };
    for (const Case& c : cases) {
        spectrum::Settings settings;
        settings.perOctave = 12;
        const std::string refusal = spectrum::ParseSettings(c.texts, settings);
        if (!c.refusal) {
            EXPECT_EQ(refusal, "") << c.texts[0];
            // What is shown reads back as the same settings.
            spectrum::Settings again;
            EXPECT_EQ(spectrum::ParseSettings(spectrum::SettingsTexts(settings), again), "");
            EXPECT_EQ(again.perOctave, settings.perOctave);
            EXPECT_EQ(again.weighting, settings.weighting);
            EXPECT_EQ(again.rangeDb, settings.rangeDb);
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            EXPECT_EQ(settings.perOctave, 12) << "a refusal changes nothing";
        }
    }
}

} // namespace
