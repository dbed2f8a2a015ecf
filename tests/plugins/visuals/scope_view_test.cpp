// Scope's drawing against pictures worked out here: the trigger holds a tone
// still, each column follows the sine, neighbouring columns join, silence is
// a flat line in the middle of each half.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "scope/scope_view.h"
#include "signals.h"

namespace {

using visual_test::kBlockFrames;

struct Size {
    int32_t width, height;
};
const Size kSizes[] = {{80, 60}, {256, 256}, {640, 480}, {1920, 1080}};
const scope::Colors kColors{0x40FF70, 0x40A0FF};
const float kUnity[2] = {1.0f, 1.0f};

std::vector<uint32_t> Picture(Size size, const std::vector<int16_t>& block, const float gains[2]) {
    std::vector<uint32_t> pixels(size_t(size.width) * size_t(size.height), 0xDEADBEEF);
    scope::Draw(pixels.data(), size.width, size.height, block.data(), int32_t(block.size()), gains, kColors);
    return pixels;
}

// The lit rows of one column within [top, bottom): first and last, or -1.
std::pair<int32_t, int32_t> LitRows(const std::vector<uint32_t>& pixels, Size size, int32_t x, int32_t top,
                                    int32_t bottom) {
    int32_t first = -1, last = -1;
    for (int32_t y = top; y < bottom; y++) {
        if (pixels[size_t(y) * size_t(size.width) + size_t(x)] != 0) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

TEST(ScopeView, A441HzSineDrawsTheSamePictureEveryBlock) {
    for (const Size size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        std::vector<uint32_t> first;
        for (int block = 0; block < 8; block++) {
            // The blocks do not start at the same phase: 1024 frames are not a
            // whole number of 100-frame periods.
            const auto samples =
                visual_test::Sine(441.0, 12000.0, int64_t(block) * kBlockFrames, kBlockFrames);
            const auto picture = Picture(size, samples, kUnity);
            if (block == 0)
                first = picture;
            else
                ASSERT_EQ(picture, first) << "block " << block;
        }
    }
}

TEST(ScopeView, TheTriggerIsARisingZeroCrossing) {
    for (int64_t start : {0, 17, 1024, 5000}) {
        const auto samples = visual_test::Sine(441.0, 12000.0, start, kBlockFrames, -1);
        for (int channel = 0; channel < 2; channel++) {
            const int32_t at = scope::FindTrigger(samples.data(), kBlockFrames, channel, kBlockFrames / 2);
            ASSERT_GE(at, 1);
            EXPECT_LT(samples[size_t(2 * (at - 1) + channel)], 0);
            EXPECT_GE(samples[size_t(2 * at + channel)], 0);
            // The first one: no rising crossing before it.
            for (int32_t i = 1; i < at; i++)
                EXPECT_FALSE(samples[size_t(2 * (i - 1) + channel)] < 0 &&
                             samples[size_t(2 * i + channel)] >= 0);
        }
    }
}

TEST(ScopeView, EachColumnFollowsTheSine) {
    const Size size{640, 480};
    const double amplitude = 12000.0;
    const float gains[2] = {2.0f, 1.5f};
    const auto samples = visual_test::Sine(441.0, amplitude, 333, kBlockFrames);
    const auto picture = Picture(size, samples, gains);
    const int32_t trigger = scope::FindTrigger(samples.data(), kBlockFrames, 0, kBlockFrames / 2);
    const int32_t half = size.height / 2;
    const double step = double(scope::ShownFrames(kBlockFrames)) / size.width;
    for (int channel = 0; channel < 2; channel++) {
        const int32_t top = channel * half;
        const double centre = top + half / 2 + 0.5, reach = half / 2.0 - 1.0;
        for (int32_t x = 0; x < size.width; x++) {
            // The tone's value at the column's middle, from its definition.
            const double frame = 333 + trigger + step * (x + 0.5);
            const double value = amplitude * std::sin(2.0 * M_PI * 441.0 * frame / visual_test::kRate);
            const double expected = centre - value * gains[channel] * reach / 32768.0;
            const auto [first, last] = LitRows(picture, size, x, top, top + half);
            ASSERT_GE(first, 0) << "column " << x;
            EXPECT_LE(first, expected + 1.5) << "channel " << channel << " column " << x;
            EXPECT_GE(last + 1, expected - 1.5) << "channel " << channel << " column " << x;
        }
    }
}

TEST(ScopeView, NeighbouringColumnsJoin) {
    std::mt19937 random(7);
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
    };
    std::vector<Case> cases;
    cases.push_back({"441 Hz", visual_test::Sine(441.0, 20000.0, 0, kBlockFrames)});
    cases.push_back({"5 kHz", visual_test::Sine(5000.0, 30000.0, 0, kBlockFrames)});
    cases.push_back({"noise", visual_test::Noise(random, 30000.0, kBlockFrames)});
    std::vector<int16_t> square(2 * kBlockFrames);
    for (int32_t i = 0; i < 2 * kBlockFrames; i++)
        square[size_t(i)] = (i / 2 / 37) % 2 ? 25000 : -25000;
    cases.push_back({"square", square});
    for (const Case& c : cases) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(testing::Message() << c.name << " " << size.width << "x" << size.height);
            const auto picture = Picture(size, c.samples, kUnity);
            const int32_t half = size.height / 2;
            for (int32_t top : {0, half}) {
                for (int32_t x = 0; x + 1 < size.width; x++) {
                    const auto a = LitRows(picture, size, x, top, top + half);
                    const auto b = LitRows(picture, size, x + 1, top, top + half);
                    ASSERT_GE(a.first, 0);
                    ASSERT_GE(b.first, 0);
                    // The lit runs overlap or touch.
                    ASSERT_LE(std::max(a.first, b.first), std::min(a.second, b.second) + 1) << "column " << x;
                }
            }
        }
    }
}

TEST(ScopeView, SilenceDrawsAFlatLineAcrossTheMiddleOfEachHalf) {
    const std::vector<int16_t> silence(2 * kBlockFrames, 0);
    for (const Size size : kSizes) {
        for (const std::vector<int16_t>* block :
             {&silence, static_cast<const std::vector<int16_t>*>(nullptr)}) {
            SCOPED_TRACE(testing::Message()
                         << size.width << "x" << size.height << (block ? "" : " no frame"));
            std::vector<uint32_t> picture(size_t(size.width) * size_t(size.height), 0xDEADBEEF);
            scope::Draw(picture.data(), size.width, size.height, block ? block->data() : nullptr,
                        block ? int32_t(block->size()) : 0, kUnity, kColors);
            const int32_t half = size.height / 2;
            for (int32_t y = 0; y < size.height; y++) {
                const bool line = y == half / 2 || y == half + (size.height - half) / 2;
                const uint32_t color = y < half ? kColors.left : kColors.right;
                for (int32_t x = 0; x < size.width; x++)
                    ASSERT_EQ(picture[size_t(y) * size_t(size.width) + size_t(x)], line ? color : 0u)
                        << "row " << y << " column " << x;
            }
        }
    }
}

TEST(ScopeView, TheGainFollowsTheLevel) {
    struct Case {
        float gain;
        int32_t peak;
        float expected;
    };
    const Case cases[] = {
        {1.0f, 32767, 1.0f},                       // full scale: no gain
        {4.0f, 13107, 2.0f},                       // louder: falls at once to 80 % of the half
        {1.0f, 6553, 1.0f + (4.0f - 1.0f) * 0.1f}, // quieter: a tenth of the way up
        {1.0f, 0, 1.0f + (32.0f - 1.0f) * 0.1f},   // silence: towards the most
        {0.0f, 100, 32.0f},                        // no gain yet: the target at once
    };
    for (const Case& c : cases)
        EXPECT_NEAR(scope::FollowGain(c.gain, c.peak), c.expected, 1e-3f) << c.gain << " " << c.peak;
}

// A scratch kept by the plug-in across sizes and blocks of other lengths
// (its column edges made for another count of frames) draws what a fresh one
// draws.
TEST(ScopeView, AKeptScratchDrawsAsAFreshOne) {
    std::mt19937 random(9);
    struct Step {
        Size size;
        int32_t frames;
    };
    const Step steps[] = {{{640, 480}, kBlockFrames},
                          {{640, 480}, 700},
                          {{640, 480}, kBlockFrames},
                          {{80, 60}, kBlockFrames},
                          {{80, 60}, 3},
                          {{81, 33}, 2048},
                          {{640, 480}, 1},
                          {{640, 480}, 0},
                          {{1920, 1080}, kBlockFrames}};
    const float gains[2] = {3.0f, 1.0f};
    scope::Scratch scratch;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.size.width << "x" << step.size.height << " " << step.frames);
        const auto block = visual_test::Noise(random, 20000.0, step.frames);
        const size_t count = size_t(step.size.width) * size_t(step.size.height);
        std::vector<uint32_t> kept(count, 0xDEADBEEF), fresh(count, 0x12345678);
        scope::Draw(kept.data(), step.size.width, step.size.height, block.data(), int32_t(block.size()),
                    gains, kColors, scratch);
        scope::Draw(fresh.data(), step.size.width, step.size.height, block.data(), int32_t(block.size()),
                    gains, kColors);
        ASSERT_EQ(kept, fresh);
    }
}

TEST(ScopeView, EachChannelHasItsOwnColour) {
    struct Case {
        uint32_t rgba, left, right;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0x40FF70, 0x40A0FF}, // white, the default
        {0x808080FF, 0x40FF70, 0x40A0FF}, // a grey
        {0xFF000000, 0xFF0000, 0x0000FF}, // red, then blue
        {0x20C04000, 0x20C040, 0xC04020},
    };
    for (const Case& c : cases) {
        const scope::Colors colors = scope::ColorsFor(c.rgba);
        EXPECT_EQ(colors.left, c.left);
        EXPECT_EQ(colors.right, c.right);
        EXPECT_NE(colors.left, colors.right);
    }
}

} // namespace
