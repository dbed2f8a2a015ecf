// Loudness's picture: the meters reach the rows of their readings, the
// history follows the short-term loudness, in every size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "loudness/loudness_view.h"

namespace {

using loudness::Box;
using loudness::Readings;

constexpr uint32_t kSentinel = 0xDEADBEEF;
constexpr uint32_t kGreen = 0x40D060;
constexpr double kNone = -std::numeric_limits<double>::infinity();

struct Canvas {
    int32_t width, height;
    std::vector<uint32_t> pixels; // the picture, then guard words
    Canvas(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h) + 64, kSentinel) {}
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The first row from the top of the box's middle column that is lit (neither
// dim frame nor background), or bottom + 1. A line drawn across the bar
// (the target, the held peak) counts where the bar goes on below it.
int32_t BarTop(const Canvas& c, const Box& box) {
    const int32_t x = (box.left + box.right) / 2;
    auto lit = [&](int32_t y) {
        uint32_t p = c.At(x, y);
        return p != loudness::kFrame && p != loudness::kBackground && p != loudness::kTargetLine;
    };
    for (int32_t y = box.top; y <= box.bottom; y++) {
        if (lit(y) || (c.At(x, y) == loudness::kTargetLine && y < box.bottom && lit(y + 1)))
            return y;
    }
    return box.bottom + 1;
}

// Where a reading should reach, worked out here: the box's rows from the top
// of the scale to its bottom.
double ExpectedRow(const Box& box, double value, double low, double high) {
    return box.bottom - (value - low) / (high - low) * (box.bottom - box.top);
}

TEST(LoudnessView, MetersReachTheirReadingsOnTheScaleAroundTheTarget) {
    struct Case {
        std::string name;
        double target, momentary, shortTerm, integrated, peak;
    };
    const Case cases[] = {
        {"all at the target", -23, -23, -23, -23, -6},
        {"quiet, loud, and near the top", -23, -38, -16, -15, -0.5},
        {"streaming target", -14, -20, -14, -10, 1.5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(640, 480);
        Readings r{k.momentary, k.shortTerm, k.integrated, k.peak, k.peak};
        loudness::Draw(c.pixels.data(), c.width, c.height, r, nullptr, 0, 0, k.target, kGreen);
        loudness::Layout layout = loudness::MakeLayout(c.width, c.height);
        const double values[] = {k.momentary, k.shortTerm, k.integrated};
        for (int i = 0; i < 3; i++) {
            const Box& box = layout.meters[i];
            double want = ExpectedRow(box, values[i], k.target - 18, k.target + 9);
            EXPECT_NEAR(BarTop(c, box), want, 1.01) << "meter " << i;
            // Above the target the bar is amber, below it the user's colour.
            const int32_t x = (box.left + box.right) / 2;
            EXPECT_EQ(c.At(x, box.bottom), kGreen);
            if (values[i] > k.target + 1) {
                EXPECT_EQ(c.At(x, BarTop(c, box)), loudness::kOverTarget);
            }
        }
        const Box& peak = layout.meters[3];
        EXPECT_NEAR(BarTop(c, peak), ExpectedRow(peak, k.peak, -24, 3), 1.01);
        const int32_t x = (peak.left + peak.right) / 2;
        EXPECT_EQ(c.At(x, BarTop(c, peak) + 1), k.peak > -1 ? loudness::kOverPeak : kGreen);
        // The target line crosses the history at the target's row.
        const Box& h = layout.history;
        const int32_t row = int32_t(std::lround(ExpectedRow(h, k.target, k.target - 18, k.target + 9)));
        EXPECT_EQ(c.At((h.left + h.right) / 2, row), loudness::kTargetLine);
    }
}

TEST(LoudnessView, NothingToMeasureLightsNothing) {
    Canvas c(320, 240);
    Readings r{kNone, kNone, kNone, kNone, kNone};
    loudness::Draw(c.pixels.data(), c.width, c.height, r, nullptr, 0, 0, -23, kGreen);
    loudness::Layout layout = loudness::MakeLayout(c.width, c.height);
    for (const Box& box : layout.meters)
        EXPECT_EQ(BarTop(c, box), box.bottom + 1);
}

TEST(LoudnessView, TheHistoryTracesTheShortTermLoudnessNewestAtTheRight) {
    Canvas c(640, 480);
    // 1000 readings (more than the columns): a step from -29 to -17 LUFS 100
    // readings before the newest.
    std::vector<float> history(1000);
    const int32_t head = 337; // the oldest
    for (int32_t age = 0; age < 1000; age++)
        history[size_t(((head - 1 - age) % 1000 + 1000) % 1000)] = age < 100 ? -17.0f : -29.0f;
    Readings r{-17, -17, -20, -6, -6};
    loudness::Draw(c.pixels.data(), c.width, c.height, r, history.data(), 1000, head, -23, kGreen);
    const Box h = loudness::MakeLayout(c.width, c.height).history;
    auto brightestRow = [&](int32_t x) {
        int32_t best = -1;
        uint32_t bestGreen = 0;
        for (int32_t y = h.top; y <= h.bottom; y++) {
            uint32_t g = (c.At(x, y) >> 8) & 0xFF;
            if (c.At(x, y) != loudness::kTargetLine && g > bestGreen)
                best = y, bestGreen = g;
        }
        return best;
    };
    const double loud = ExpectedRow(h, -17, -41, -14), quiet = ExpectedRow(h, -29, -41, -14);
    for (int32_t age : {0, 50, 98})
        EXPECT_NEAR(brightestRow(h.right - age), loud, 1.01) << "age " << age;
    for (int32_t age : {102, 200, h.right - h.left})
        EXPECT_NEAR(brightestRow(h.right - age), quiet, 1.01) << "age " << age;
    // The step is joined: the column where it happens is lit from one level
    // to the other.
    const int32_t step = h.right - 99;
    for (int32_t y = int32_t(std::ceil(loud)) + 1; y < int32_t(quiet); y++)
        EXPECT_NE(c.At(step, y), loudness::kBackground) << "row " << y;
}

TEST(LoudnessView, EverySizeIsCoveredAndNothingOutsideIsTouched) {
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1},     {7, 3},       {80, 60},    {160, 100},
                                                 {640, 480}, {1920, 1080}, {3840, 2160}};
    std::vector<float> history(500, -20.0f);
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Canvas c(w, h);
        Readings r{-20, -21, -22, -3, -4};
        loudness::Draw(c.pixels.data(), w, h, r, history.data(), 500, 17, -23, kGreen);
        size_t unwritten = 0;
        for (size_t i = 0; i < size_t(w) * size_t(h); i++)
            unwritten += c.pixels[i] == kSentinel;
        EXPECT_EQ(unwritten, 0u);
        for (size_t i = size_t(w) * size_t(h); i < c.pixels.size(); i++)
            ASSERT_EQ(c.pixels[i], kSentinel) << "wrote past the picture";
    }
}

} // namespace

#include "loudness/loudness_settings.h"

namespace {

TEST(LoudnessSettings, TheTargetIsMinus23OrMinus14AndAnythingElseIsRefused) {
    struct Case {
        std::string text;
        double target; // 0: refused
    };
    const Case cases[] = {
        {"-23", -23},  {"-14", -14}, {" -14.0 LUFS ", -14}, {"-23lufs", -23}, {"-23 LKFS", -23}, {"", 0},
        {"-20", 0},    {"23", 0},    {"-23 dB", 0},         {"LUFS", 0},      {"-14x", 0},       {"nan", 0},
        {"-1e400", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        double target = -99;
        std::string refusal = loudness::ParseTarget(c.text, target);
        if (c.target == 0) {
            EXPECT_NE(refusal.find("-23"), std::string::npos) << "the message says what it takes";
            EXPECT_EQ(target, -99) << "a refused value changes nothing";
        } else {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(target, c.target);
            EXPECT_EQ(loudness::TargetText(target), c.target == -14 ? "-14" : "-23");
        }
    }
}

} // namespace
