// Stereo field's drawing against pictures worked out here: mono is a vertical
// line, opposite phase a horizontal one, and the correlation meter reads +1,
// -1 and about 0 for independent noise.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "signals.h"
#include "stereo/stereo_view.h"

namespace {

using visual_test::kBlockFrames;

constexpr uint32_t kTrace = 0x60FF90;

struct Size {
    int32_t width, height;
};
const Size kSizes[] = {{80, 60}, {256, 256}, {640, 480}, {1920, 1080}};

// The trace's pixels: brighter green than the faint axes.
bool IsTrace(uint32_t pixel) {
    return ((pixel >> 8) & 0xFF) > 0x50;
}

struct Extent {
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// Where the trace lies within the picture's rows above the meter.
Extent TraceExtent(const std::vector<uint32_t>& pixels, Size size) {
    Extent e;
    const int32_t rows = size.height - stereo::MeterRows(size.height) - 1;
    for (int32_t y = 0; y < rows; y++) {
        for (int32_t x = 0; x < size.width; x++) {
            if (!IsTrace(pixels[size_t(y) * size_t(size.width) + size_t(x)]))
                continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
        }
    }
    return e;
}

std::vector<uint32_t> Picture(Size size, const std::vector<int16_t>& block, float correlation) {
    std::vector<uint32_t> pixels(size_t(size.width) * size_t(size.height), 0xDEADBEEF);
    stereo::Draw(pixels.data(), size.width, size.height, block.data(), int32_t(block.size()), 1.0f,
                 correlation, kTrace);
    return pixels;
}

TEST(StereoView, MonoIsAVerticalLineAndCorrelationPlusOne) {
    std::mt19937 random(3);
    const auto sine = visual_test::Sine(300.0, 28000.0, 0, kBlockFrames);
    const auto noise = visual_test::Noise(random, 28000.0, kBlockFrames, true);
    for (const auto* block : {&sine, &noise}) {
        EXPECT_NEAR(stereo::Correlation(block->data(), kBlockFrames), 1.0f, 1e-6f);
        for (const Size size : kSizes) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
            const auto picture = Picture(size, *block, 1.0f);
            const Extent e = TraceExtent(picture, size);
            EXPECT_EQ(e.left, e.right) << "one column";
            const int32_t side = std::min(size.width, size.height - stereo::MeterRows(size.height) - 1);
            EXPECT_EQ(e.left, (size.width - side) / 2 + side / 2) << "the goniometer's centre column";
            EXPECT_GT(e.bottom - e.top, (size.height - stereo::MeterRows(size.height)) / 2) << "tall";
        }
    }
}

TEST(StereoView, OppositePhaseIsAHorizontalLineAndCorrelationMinusOne) {
    const auto sine = visual_test::Sine(300.0, 28000.0, 0, kBlockFrames, -1);
    EXPECT_NEAR(stereo::Correlation(sine.data(), kBlockFrames), -1.0f, 1e-4f);
    for (const Size size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const auto picture = Picture(size, sine, -1.0f);
        const Extent e = TraceExtent(picture, size);
        EXPECT_EQ(e.top, e.bottom) << "one row";
        const int32_t above = size.height - stereo::MeterRows(size.height) - 1;
        const int32_t side = std::min(size.width, above);
        EXPECT_EQ(e.top, (above - side) / 2 + side / 2) << "the goniometer's centre row";
        EXPECT_GT(e.right - e.left, side / 2) << "wide";
    }
}

TEST(StereoView, IndependentNoiseCorrelatesAboutZero) {
    std::mt19937 random(11);
    for (int block = 0; block < 20; block++) {
        const auto noise = visual_test::Noise(random, 20000.0, kBlockFrames);
        EXPECT_NEAR(stereo::Correlation(noise.data(), kBlockFrames), 0.0f, 0.12f);
    }
    // Silence on one side has no phase to compare.
    const auto left = visual_test::Sine(300.0, 20000.0, 0, kBlockFrames);
    std::vector<int16_t> oneSided = left;
    for (int32_t i = 0; i < kBlockFrames; i++)
        oneSided[size_t(2 * i + 1)] = 0;
    EXPECT_EQ(stereo::Correlation(oneSided.data(), kBlockFrames), 0.0f);
}

TEST(StereoView, TheMeterMarksTheCorrelationFromLeftToRight) {
    const Size size{640, 480};
    const std::vector<int16_t> silence(2 * kBlockFrames, 0);
    for (const float correlation : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
        const auto picture = Picture(size, silence, correlation);
        const int32_t row = size.height - 1; // the meter's bottom row
        int32_t marker = -1;
        for (int32_t x = 0; x < size.width; x++) {
            if (picture[size_t(row) * size_t(size.width) + size_t(x)] == 0xFFFFFF)
                marker = x;
        }
        EXPECT_NEAR(marker, (correlation + 1.0f) / 2.0f * float(size.width - 1), 1.0f) << correlation;
        // The bar runs from the middle to the marker, green above 0, red below.
        const uint32_t between =
            picture[size_t(row) * size_t(size.width) + size_t((marker + size.width / 2) / 2)];
        if (correlation > 0) {
            EXPECT_GT((between >> 8) & 0xFF, (between >> 16) & 0xFF);
        } else if (correlation < 0) {
            EXPECT_GT((between >> 16) & 0xFF, (between >> 8) & 0xFF);
        }
    }
}

TEST(StereoView, TheMeterFollowsAndTheGainFitsTheTrace) {
    EXPECT_FLOAT_EQ(stereo::FollowCorrelation(0.0f, 0.9f), 0.3f);
    EXPECT_FLOAT_EQ(stereo::FollowCorrelation(1.0f, -0.5f), 0.5f);
    EXPECT_NEAR(stereo::FollowGain(8.0f, 16384), 0.9f * 2.0f, 1e-5f);
    EXPECT_NEAR(stereo::FollowGain(1.0f, 8192), 1.0f + (3.6f - 1.0f) * 0.1f, 1e-5f);
    EXPECT_EQ(stereo::FollowGain(1.0f, 32767), 1.0f);
}

} // namespace
