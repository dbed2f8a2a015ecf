// Spectrogram's drawing against values worked out here: a logarithmic sweep
// draws a straight diagonal, the colour maps rise evenly in lightness, the
// newest column is at the right, and the settings refuse what they cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/power_bins.h"
#include "signals.h"
#include "spectrogram/waterfall_settings.h"
#include "spectrogram/waterfall_view.h"

namespace {

using spectrogram::ColorMap;
using visual_test::kBlockFrames;

constexpr int32_t kLength = 4096;

// CIE L* of an sRGB pixel 0x00RRGGBB, from the sRGB and CIE definitions.
double Lightness(uint32_t pixel) {
    auto linear = [](uint32_t byte) {
        const double c = byte / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear((pixel >> 16) & 0xFF) + 0.7152 * linear((pixel >> 8) & 0xFF) +
                     0.0722 * linear(pixel & 0xFF);
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

TEST(SpectrogramView, ALogarithmicSweepDrawsAStraightDiagonal) {
    struct Case {
        int32_t width, height;
    };
    const Case cases[] = {{200, 240}, {160, 120}, {300, 480}};
    const double from = 80.0, octaves = 7.0; // 80 Hz to 10.24 kHz
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        visuals::SampleHistory history(kLength);
        visuals::PowerSpectrum spectrum(kLength);
        const auto rows = spectrogram::MakeRows(c.height, spectrum.Bins(), spectrum.BinHz());
        const auto table = spectrogram::MakeMapTable(ColorMap::kMagma);
        std::vector<uint8_t> waterfall(size_t(c.width) * size_t(c.height), 0), column(size_t(c.height));
        std::vector<uint32_t> colored(waterfall.size(), table[0]);
        std::vector<float> power(size_t(spectrum.Bins()));
        const int64_t total = int64_t(c.width) * kBlockFrames;
        int32_t head = 0;
        for (int32_t block = 0; block < c.width; block++) {
            const auto samples = visual_test::LogSweep(from, octaves, total, int64_t(block) * kBlockFrames,
                                                       kBlockFrames, 8000.0);
            history.Push(samples.data(), int32_t(samples.size()));
            std::fill(power.begin(), power.end(), 0.0f);
            spectrum.Accumulate(history, 0, 0.5f, power.data());
            spectrum.Accumulate(history, 1, 0.5f, power.data());
            // The tone (-12 dB) stays below the top: no rows saturate.
            spectrogram::ColumnLevels(rows.data(), c.height, power.data(), 0.0f, 90.0f, column.data());
            head = spectrogram::PushColumn(waterfall.data(), colored.data(), c.width, c.height, head,
                                           column.data(), table.data());
        }
        std::vector<uint32_t> pixels(waterfall.size());
        spectrogram::Draw(pixels.data(), c.width, c.height, colored.data(), head);
        // Column x is block x. Its brightest row against the row of the
        // sweep's frequency at the middle of the transformed frames, on the
        // axis from 20 Hz (bottom edge) to 20 kHz (top edge).
        const int32_t skip = kLength / kBlockFrames; // the history fills
        std::vector<double> xs, ys;
        for (int32_t x = skip; x < c.width; x++) {
            // The brightest rows; the middle of them where several tie.
            double bestLightness = -1;
            int32_t first = 0, last = 0;
            for (int32_t y = 0; y < c.height; y++) {
                const double l = Lightness(pixels[size_t(y) * size_t(c.width) + size_t(x)]);
                if (l > bestLightness + 1e-9) {
                    bestLightness = l;
                    first = last = y;
                } else if (std::abs(l - bestLightness) <= 1e-9) {
                    last = y;
                }
            }
            const double best = (first + last) / 2.0;
            const double hz =
                visual_test::SweepHz(from, octaves, total, (x + 1.0) * kBlockFrames - kLength / 2.0);
            const double expected = c.height * (1.0 - std::log(hz / 20.0) / std::log(1000.0)) - 0.5;
            // Where a bin spans several rows, the picture cannot be finer than it.
            const double rowsPerBin = c.height * std::log10((hz + 10.77) / hz) / 3.0;
            EXPECT_NEAR(best, expected, std::max(1.5, rowsPerBin / 2.0 + 1.0))
                << "column " << x << " at " << hz << " Hz";
            xs.push_back(x);
            ys.push_back(best);
        }
        // A straight line: the least-squares fit leaves little.
        const double n = double(xs.size());
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = 0; i < xs.size(); i++) {
            sx += xs[i];
            sy += ys[i];
            sxx += xs[i] * xs[i];
            sxy += xs[i] * ys[i];
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const double intercept = (sy - slope * sx) / n;
        const double expectedSlope = -c.height * octaves * std::log10(2.0) / 3.0 / c.width;
        EXPECT_NEAR(slope, expectedSlope, std::abs(expectedSlope) * 0.03);
        for (size_t i = 0; i < xs.size(); i++) {
            const double hz =
                visual_test::SweepHz(from, octaves, total, (xs[i] + 1.0) * kBlockFrames - kLength / 2.0);
            const double rowsPerBin = c.height * std::log10((hz + 10.77) / hz) / 3.0;
            EXPECT_NEAR(ys[i], slope * xs[i] + intercept, std::max(1.5, rowsPerBin / 2.0 + 1.0))
                << "column " << xs[i];
        }
    }
}

// A published entry of a map: its index and its components in 0..1, as the
// maps' authors give them.
struct Published {
    ColorMap map;
    int index;
    double red, green, blue;
};
const Published kPublished[] = {
    {ColorMap::kMagma, 0, 0.001462, 0.000466, 0.013866},
    {ColorMap::kMagma, 128, 0.716387, 0.214982, 0.475290},
    {ColorMap::kMagma, 255, 0.987053, 0.991438, 0.749504},
    {ColorMap::kViridis, 0, 0.267004, 0.004874, 0.329415},
    {ColorMap::kViridis, 128, 0.127568, 0.566949, 0.550556},
    {ColorMap::kViridis, 255, 0.993248, 0.906157, 0.143936},
};

uint32_t PixelOf(const Published& p) {
    auto byte = [](double v) { return uint32_t(std::lround(v * 255.0)); };
    return (byte(p.red) << 16) | (byte(p.green) << 8) | byte(p.blue);
}

TEST(SpectrogramColours, TheMapsAreTheirPublishedTables) {
    for (const Published& p : kPublished) {
        SCOPED_TRACE(testing::Message() << (p.map == ColorMap::kMagma ? "magma " : "viridis ") << p.index);
        EXPECT_EQ(spectrogram::MakeMapTable(p.map)[size_t(p.index)], PixelOf(p));
        EXPECT_EQ(spectrogram::MapColor(p.map, float(p.index) / 255.0f), PixelOf(p));
    }
    // The usual hex forms of the ends.
    EXPECT_EQ(spectrogram::MakeMapTable(ColorMap::kMagma).front(), 0x000004u);
    EXPECT_EQ(spectrogram::MakeMapTable(ColorMap::kViridis).back(), 0xFDE725u);
}

// The picture shows a level in the entry of the map at that level.
TEST(SpectrogramColours, ThePictureUsesTheTables) {
    const int32_t width = 4, height = 3;
    for (const ColorMap map : {ColorMap::kMagma, ColorMap::kViridis}) {
        const auto table = spectrogram::MakeMapTable(map);
        std::vector<uint8_t> levels(size_t(width) * size_t(height), 0);
        std::vector<uint32_t> colored(levels.size(), table[0]);
        const uint8_t column[height] = {255, 128, 0};
        const int32_t head =
            spectrogram::PushColumn(levels.data(), colored.data(), width, height, 0, column, table.data());
        std::vector<uint32_t> picture(levels.size(), 0xDEADBEEF);
        spectrogram::Draw(picture.data(), width, height, colored.data(), head);
        for (const Published& p : kPublished) {
            if (p.map != map)
                continue;
            const int32_t row = p.index == 255 ? 0 : p.index == 128 ? 1 : 2;
            EXPECT_EQ(picture[size_t(row) * size_t(width) + size_t(width - 1)], PixelOf(p))
                << "the newest column, row " << row;
        }
    }
}

TEST(SpectrogramColours, BothMapsRiseEvenlyInLightnessBetweenTheirEnds) {
    for (const ColorMap map : {ColorMap::kMagma, ColorMap::kViridis}) {
        const auto table = spectrogram::MakeMapTable(map);
        // Perceptually uniform: lightness rises evenly along the map. Rounding
        // to bytes may hold it back by far less than a visible step (1 L*)
        // between neighbouring steps, never more.
        const double span = Lightness(table.back()) - Lightness(table.front());
        EXPECT_GT(span, 70.0);
        for (size_t i = 1; i < table.size(); i++) {
            const double step = Lightness(table[i]) - Lightness(table[i - 1]);
            EXPECT_GT(step, -0.1) << i;
            EXPECT_LT(step, 3.0 * span / 255.0) << i;
        }
        for (size_t i = 16; i < table.size(); i += 16) {
            const double rise = Lightness(table[i]) - Lightness(table[i - 16]);
            if (map == ColorMap::kMagma && i == 16) {
                // Magma's darkest sixteenth: its authors made the map even in
                // CAM02-UCS, whose lightness near black runs ahead of CIE L*;
                // the published table rises 3.1 L* there, about half the rest.
                EXPECT_GT(rise, span * 16.0 / 255.0 * 0.4) << i;
                continue;
            }
            EXPECT_NEAR(rise, span * 16.0 / 255.0, span * 0.03) << i;
        }
    }
}

TEST(SpectrogramView, LevelsMapOntoTheRangeBelowTheTop) {
    visuals::SampleHistory history(kLength);
    visuals::PowerSpectrum spectrum(kLength);
    const int32_t height = 300;
    const auto rows = spectrogram::MakeRows(height, spectrum.Bins(), spectrum.BinHz());
    struct Case {
        double amplitude;
        float topDb, rangeDb;
        int expected; // at the tone's row
    };
    const double sineDb = 20.0 * std::log10(16384.0 / 32768.0); // -6 dB
    const Case cases[] = {
        {16384.0, float(sineDb), 60.0f, 255},         // at the top
        {16384.0, float(sineDb) + 30.0f, 60.0f, 128}, // halfway down the range
        {16384.0, float(sineDb) + 80.0f, 60.0f, 0},   // below the range
    };
    for (const Case& c : cases) {
        const auto tone = visual_test::Sine(1000.0, c.amplitude, 0, kLength);
        history.Push(tone.data(), int32_t(tone.size()));
        std::vector<float> power(size_t(spectrum.Bins()), 0.0f);
        spectrum.Accumulate(history, 0, 0.5f, power.data());
        spectrum.Accumulate(history, 1, 0.5f, power.data());
        std::vector<uint8_t> column(static_cast<size_t>(height));
        spectrogram::ColumnLevels(rows.data(), height, power.data(), c.topDb, c.rangeDb, column.data());
        const int brightest = *std::max_element(column.begin(), column.end());
        // A row shows its loudest bin, which holds the tone's power less the
        // window's spread: 1.8 dB for a tone on a bin, 3.2 dB halfway between.
        const int loss = int(std::ceil(3.3 / c.rangeDb * 255.0));
        EXPECT_LE(brightest, c.expected + 1) << c.topDb;
        EXPECT_GE(brightest, std::max(0, c.expected - loss)) << c.topDb;
    }
}

TEST(SpectrogramView, TheNewestColumnIsAtTheRightEdge) {
    const int32_t width = 5, height = 3;
    std::vector<uint8_t> waterfall(size_t(width * height), 0);
    std::vector<uint32_t> colored(waterfall.size(), 0);
    std::vector<uint32_t> table(256);
    for (int i = 0; i < 256; i++)
        table[size_t(i)] = uint32_t(i);
    int32_t head = 0;
    for (uint8_t value = 1; value <= 7; value++) {
        const uint8_t column[height] = {value, value, value};
        head = spectrogram::PushColumn(waterfall.data(), colored.data(), width, height, head, column,
                                       table.data());
    }
    std::vector<uint32_t> pixels(size_t(width * height));
    spectrogram::Draw(pixels.data(), width, height, colored.data(), head);
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++)
            EXPECT_EQ(pixels[size_t(y * width + x)], uint32_t(3 + x))
                << x << "," << y; // 3 to 7, oldest first
    }
    // Another map colours the same levels again.
    std::vector<uint32_t> doubled(256);
    for (int i = 0; i < 256; i++)
        doubled[size_t(i)] = uint32_t(2 * i);
    spectrogram::Recolor(waterfall.data(), colored.data(), colored.size(), doubled.data());
    spectrogram::Draw(pixels.data(), width, height, colored.data(), head);
    EXPECT_EQ(pixels[0], 6u);
    EXPECT_EQ(pixels[size_t(width - 1)], 14u);
}

TEST(SpectrogramSettings, TypedTextIsTakenOrRefusedWithAReason) {
    struct Case {
        std::vector<std::string> texts;
        const char* refusal;
    };
    const Case cases[] = {
        {{"magma", "-10", "90"}, nullptr},
        {{" Viridis ", "0", "10"}, nullptr},
        {{"inferno", "-10", "90"}, "Colours"},
        {{"magma", "5", "90"}, "Top"},
        {{"magma", "-10", "0"}, "Range"},
        {{"magma", "-10", ""}, "Range"},
        {{"magma"}, "missing"},
    };
    for (const Case& c : cases) {
        spectrogram::Settings settings;
        settings.rangeDb = 33.0f;
        const std::string refusal = spectrogram::ParseSettings(c.texts, settings);
        if (!c.refusal) {
            EXPECT_EQ(refusal, "");
            spectrogram::Settings again;
            EXPECT_EQ(spectrogram::ParseSettings(spectrogram::SettingsTexts(settings), again), "");
            EXPECT_EQ(again.map, settings.map);
            EXPECT_EQ(again.rangeDb, settings.rangeDb);
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            EXPECT_EQ(settings.rangeDb, 33.0f);
        }
    }
}

} // namespace
