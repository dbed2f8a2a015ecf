// Beat's picture: the disc follows the pulse and stays under a quarter of the
// picture, the timeline places onsets and pulses by age, the tempo shows.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "beat/beat_view.h"

namespace {

constexpr uint32_t kSentinel = 0xDEADBEEF;
constexpr uint32_t kOrange = 0xFF8C30;

struct Canvas {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    Canvas(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h) + 64, kSentinel) {}
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t Red(int32_t x, int32_t y) const { return (At(x, y) >> 16) & 0xFF; }
};

// Pixels above the timeline whose red is at least `red`, within `reach` of
// the disc's centre across and down (all of them by default).
size_t LitAbove(const Canvas& c, uint32_t red, float reach = 1e9f) {
    beat::DiscPlace place = beat::PlaceDisc(c.width, c.height);
    size_t lit = 0;
    for (int32_t y = 0; y < c.height - beat::TimelineRows(c.height); y++)
        for (int32_t x = 0; x < c.width; x++)
            lit += c.Red(x, y) >= red && std::fabs(float(x) + 0.5f - place.x) <= reach &&
                   std::fabs(float(y) + 0.5f - place.y) <= reach;
    return lit;
}

TEST(BeatView, TheDiscSwellsAndBrightensOnAPulseAndFadesAfter) {
    EXPECT_FLOAT_EQ(beat::PulseLevel(0), 1.0f);
    EXPECT_EQ(beat::PulseLevel(1e9), 0.0f) << "before any pulse";
    EXPECT_EQ(beat::PulseLevel(-1), 0.0f);
    float last = 2;
    for (double t = 0; t < 0.6; t += 0.02) {
        if (last > 0) {
            EXPECT_LT(beat::PulseLevel(t), last) << t;
        } else {
            EXPECT_EQ(beat::PulseLevel(t), 0.0f) << t;
        }
        last = beat::PulseLevel(t);
    }
    EXPECT_EQ(beat::PulseLevel(0.6), 0.0f) << "faded within 0.6 s";

    struct Case {
        double since;
        float level;
    };
    const Case cases[] = {{0, 1}, {0.1, float(std::exp(-0.1 / beat::kPulseFade))}, {5, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.since);
        Canvas c(640, 480);
        beat::Scene scene;
        scene.sincePulse = k.since;
        beat::Draw(c.pixels.data(), c.width, c.height, scene, kOrange);
        beat::DiscPlace place = beat::PlaceDisc(c.width, c.height);
        // The centre is the colour scaled to the level (0.2 at rest).
        double want = 0xFF * (0.2 + 0.8 * k.level);
        EXPECT_NEAR(double(c.Red(int32_t(place.x), int32_t(place.y))), want, 1.0);
        // The lit area is the disc of the radius for the level.
        double r = place.largest * (0.6 + 0.4 * k.level);
        EXPECT_NEAR(double(LitAbove(c, 1, float(r) + 2)), std::numbers::pi * r * r,
                    2 * std::numbers::pi * r + 4);
    }
}

TEST(BeatView, ThePulseNeverCoversAQuarterOfThePicture) {
    const std::pair<int32_t, int32_t> sizes[] = {{80, 60}, {60, 80}, {640, 480}, {1920, 1080}, {300, 40}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Canvas c(w, h);
        beat::Scene scene;
        scene.sincePulse = 0;
        beat::Draw(c.pixels.data(), w, h, scene, 0xFFFFFF);
        EXPECT_LT(double(LitAbove(c, 1)), 0.25 * w * h);
        EXPECT_GT(LitAbove(c, 200), 0u);
    }
}

TEST(BeatView, TheTimelinePlacesOnsetsAndPulsesByAge) {
    Canvas c(400, 240);
    const float onsets[] = {0.0f, 2.0f, 3.9f, 5.0f};
    const float pulses[] = {1.0f};
    beat::Scene scene;
    scene.onsetAges = onsets;
    scene.onsets = 4;
    scene.pulseAges = pulses;
    scene.pulses = 1;
    beat::Draw(c.pixels.data(), c.width, c.height, scene, kOrange);
    const int32_t y = c.height - 1;
    auto column = [&](double age) { return int32_t(std::lround(c.width - 1 - age / 4.0 * (c.width - 1))); };
    const uint32_t background = c.At(column(0.5), y);
    auto near = [&](int32_t x, uint32_t value) {
        for (int32_t dx = -1; dx <= 1; dx++)
            if (x + dx >= 0 && x + dx < c.width && c.At(x + dx, y) == value)
                return true;
        return false;
    };
    auto tick = [&](int32_t x) {
        for (int32_t dx = -1; dx <= 1; dx++)
            if (x + dx >= 0 && x + dx < c.width && c.At(x + dx, y) != background)
                return true;
        return false;
    };
    for (double age : {0.0, 2.0, 3.9})
        EXPECT_TRUE(tick(column(age))) << "onset " << age << " s ago";
    EXPECT_FALSE(tick(column(3.0))) << "no onset 3 s ago";
    EXPECT_TRUE(near(column(1.0), kOrange)) << "the pulse a second ago";
    EXPECT_EQ(c.At(column(1.0), y - beat::TimelineRows(c.height)), 0u) << "ticks stay in the timeline";
}

TEST(BeatView, TheTempoShowsInFigures) {
    char text[16];
    beat::TempoText(120.4, text, sizeof text);
    EXPECT_STREQ(text, "120 BPM");
    beat::TempoText(0, text, sizeof text);
    EXPECT_STREQ(text, "--- BPM");
    // Different tempi draw differently, in the top left corner only.
    auto draw = [](double bpm) {
        Canvas c(320, 240);
        beat::Scene scene;
        scene.bpm = bpm;
        beat::Draw(c.pixels.data(), c.width, c.height, scene, kOrange);
        return c;
    };
    Canvas a = draw(120), b = draw(121), none = draw(0);
    size_t differ = 0;
    for (size_t i = 0; i < size_t(320 * 240); i++) {
        differ += a.pixels[i] != b.pixels[i];
        if (a.pixels[i] != b.pixels[i]) {
            EXPECT_LT(i % 320, 160u);
        }
    }
    EXPECT_GT(differ, 5u);
    EXPECT_NE(a.pixels, none.pixels);
}

TEST(BeatView, EverySizeIsCoveredAndNothingOutsideIsTouched) {
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1},     {5, 9},       {80, 60},
                                                 {640, 480}, {1920, 1080}, {3840, 2160}};
    const float ages[] = {0.1f, 1.5f, 3.0f};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Canvas c(w, h);
        beat::Scene scene{0.05, 128, ages, 3, ages, 3};
        beat::Draw(c.pixels.data(), w, h, scene, kOrange);
        size_t unwritten = 0;
        for (size_t i = 0; i < size_t(w) * size_t(h); i++)
            unwritten += c.pixels[i] == kSentinel;
        EXPECT_EQ(unwritten, 0u);
        for (size_t i = size_t(w) * size_t(h); i < c.pixels.size(); i++)
            ASSERT_EQ(c.pixels[i], kSentinel) << "wrote past the picture";
    }
}

} // namespace
