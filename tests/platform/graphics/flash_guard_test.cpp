#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/FlashGuard.h"
#include "tests/platform/graphics/flash_counter.h"

namespace {

constexpr int kWidth = 64, kHeight = 48, kFps = 60;

struct Colour {
    uint8 r, g, b;
};

// Picture `frame` of a sequence: each pixel's colour.
using Picture = std::function<Colour(int64 frame, int32 x, int32 y)>;

std::vector<uint8> Draw(const Picture& picture, int64 frame) {
    std::vector<uint8> rgb(size_t(kWidth) * kHeight * 3);
    for (int32 y = 0; y < kHeight; y++) {
        for (int32 x = 0; x < kWidth; x++) {
            Colour c = picture(frame, x, y);
            uint8* p = &rgb[(size_t(y) * kWidth + size_t(x)) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return rgb;
}

// Alternates `a` and `b` every `frames` pictures over the pixels `inside` picks.
Picture Strobe(Colour a, Colour b, int frames, std::function<bool(int32, int32)> inside = nullptr,
               Colour rest = {40, 40, 40}) {
    return [=](int64 frame, int32 x, int32 y) {
        if (inside && !inside(x, y))
            return rest;
        return (frame / frames) % 2 == 0 ? a : b;
    };
}

struct Guarded {
    vxtest::FlashCounts in, out;
    int64 changed = 0; // pictures the guard altered
    int64 between = 0; // of those, pictures strictly between the last shown and the new one somewhere
    std::vector<std::vector<uint8>> shown;
};

Guarded Guard(const Picture& picture, int64 frames, int fps = kFps) {
    FlashGuard guard;
    vxtest::FlashCounter in(2), out(2);
    Guarded run;
    for (int64 f = 0; f < frames; f++) {
        std::vector<uint8> rgb = Draw(picture, f), original = rgb;
        guard.Pass(rgb.data(), kWidth, kHeight, kWidth * 3, double(f) / fps, FlashGuard::Layout::kRgb24);
        if (rgb != original) {
            run.changed++;
            const std::vector<uint8>& last = run.shown.back();
            for (size_t i = 0; i < rgb.size(); i++) {
                if (rgb[i] != last[i] && rgb[i] != original[i]) {
                    run.between++;
                    break;
                }
            }
        }
        in.Add(original, kWidth, kHeight);
        out.Add(rgb, kWidth, kHeight);
        run.shown.push_back(rgb);
    }
    run.in = in.Worst(fps);
    run.out = out.Worst(fps);
    return run;
}

const Colour kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGrey{128, 128, 128};

TEST(FlashGuard, FastFlashesOverMoreThanAQuarterAreDampedToThreeASecond) {
    struct Case {
        std::string name;
        Picture picture;
        int fps;
        bool red; // the flashes are red ones, not general ones
    };
    auto lowerHalf = [](int32, int32 y) { return y >= kHeight / 2; };
    const Case cases[] = {
        {"black and white at 10 Hz", Strobe(kBlack, kWhite, 3), kFps, false},
        {"every picture at 60 Hz", Strobe(kBlack, kWhite, 1), kFps, false},
        {"grey and white at 5 Hz, 30 pictures a second", Strobe(kGrey, kWhite, 3), 30, false},
        {"half the picture at 10 Hz", Strobe(kBlack, kWhite, 3, lowerHalf), kFps, false},
        {"two halves in opposite phase at 10 Hz",
         [](int64 frame, int32, int32 y) {
             return ((frame / 3) + (y < kHeight / 2)) % 2 == 0 ? kBlack : kWhite;
         },
         kFps, false},
        // Too little luminance to be a general flash, but deep red.
        {"dark red on black at 10 Hz", Strobe(kBlack, {180, 0, 0}, 3), kFps, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Guarded run = Guard(c.picture, 2 * c.fps, c.fps);
        int in = c.red ? run.in.red : run.in.general;
        int out = c.red ? run.out.red : run.out.general;
        ASSERT_GT(in, 3) << "the sequence must flash too fast to begin with";
        EXPECT_LE(out, 3);
        EXPECT_LE(run.out.general, 3);
        EXPECT_LE(run.out.red, 3);
        // Damped, not frozen: the picture still flashes, and damped
        // pictures are blends rather than repeats.
        EXPECT_GE(out, 2);
        EXPECT_GT(run.changed, 0);
        EXPECT_GT(run.between, 0);
    }
}

TEST(FlashGuard, PicturesWithinTheLimitPassUntouched) {
    struct Case {
        std::string name;
        Picture picture;
    };
    auto band = [](int32, int32 y) { return y < kHeight / 5; }; // a fifth of the picture
    const Case cases[] = {
        {"one flash a second", Strobe(kBlack, kWhite, 30)},
        {"two flashes a second", Strobe(kBlack, kWhite, 15)},
        {"a fifth of the picture at 10 Hz", Strobe(kBlack, kWhite, 3, band)},
        {"grey steps below a tenth of luminance", Strobe(kBlack, {80, 80, 80}, 3)},
        {"bright steps whose darker side is above 0.8", Strobe({235, 235, 235}, kWhite, 3)},
        {"a slow fade",
         [](int64 frame, int32, int32) {
             uint8 v = uint8(frame * 255 / 179);
             return Colour{v, v, v};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Guarded run = Guard(c.picture, 2 * kFps);
        EXPECT_EQ(run.changed, 0);
        EXPECT_LE(run.out.general, 3);
    }
}

TEST(FlashGuard, TheTimeNotThePictureCountSetsTheLimit) {
    // Five pictures a second, alternating: under three flashes a second by
    // the clock pass, while the same pictures at 60 a second are damped.
    Picture strobe = Strobe(kBlack, kWhite, 1);
    EXPECT_EQ(Guard(strobe, 15, 5).changed, 0);
    EXPECT_GT(Guard(strobe, 18, 60).changed, 0);
}

TEST(FlashGuard, Xrgb32RowsWithPaddingAreDampedAsTheSameRgbTriples) {
    Picture strobe = Strobe(kBlack, {255, 200, 30}, 2);
    FlashGuard rgbGuard, xrgbGuard;
    const int32 stride = kWidth * 4 + 12;
    bool damped = false;
    for (int64 f = 0; f < 60; f++) {
        std::vector<uint8> rgb = Draw(strobe, f);
        std::vector<uint8> xrgb(size_t(stride) * kHeight, 0xEE);
        for (int32 y = 0; y < kHeight; y++) {
            for (int32 x = 0; x < kWidth; x++) {
                const uint8* p = &rgb[(size_t(y) * kWidth + size_t(x)) * 3];
                uint32 word = 0xFF000000u | uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
                std::memcpy(&xrgb[size_t(y) * stride + size_t(x) * 4], &word, 4);
            }
        }
        double at = double(f) / kFps;
        damped |= rgbGuard.Pass(rgb.data(), kWidth, kHeight, kWidth * 3, at, FlashGuard::Layout::kRgb24);
        xrgbGuard.Pass(xrgb.data(), kWidth, kHeight, stride, at, FlashGuard::Layout::kXrgb32);
        for (int32 y = 0; y < kHeight; y++) {
            for (int32 x = 0; x < kWidth; x++) {
                const uint8* p = &rgb[(size_t(y) * kWidth + size_t(x)) * 3];
                uint32 word;
                std::memcpy(&word, &xrgb[size_t(y) * stride + size_t(x) * 4], 4);
                ASSERT_EQ(word, 0xFF000000u | uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2])
                    << "picture " << f << " at " << x << "," << y;
            }
            ASSERT_EQ(xrgb[size_t(y) * stride + kWidth * 4], 0xEE) << "the padding was written";
        }
    }
    EXPECT_TRUE(damped);
}

TEST(FlashGuard, ANewSizeOrAResetStartsAFreshHistory) {
    FlashGuard guard;
    Picture strobe = Strobe(kBlack, kWhite, 1);
    int64 f = 0;
    bool damped = false;
    for (; f < 30; f++) {
        std::vector<uint8> rgb = Draw(strobe, f);
        damped |=
            guard.Pass(rgb.data(), kWidth, kHeight, kWidth * 3, double(f) / kFps, FlashGuard::Layout::kRgb24);
    }
    ASSERT_TRUE(damped);
    // The history is gone: the first pictures of the new size pass.
    std::vector<uint8> small(size_t(8) * 8 * 3, 255);
    EXPECT_FALSE(guard.Pass(small.data(), 8, 8, 24, double(f++) / kFps, FlashGuard::Layout::kRgb24));
    guard.Reset();
    for (int k = 0; k < 6; k++, f++) {
        std::vector<uint8> rgb = Draw(strobe, f);
        EXPECT_FALSE(guard.Pass(rgb.data(), kWidth, kHeight, kWidth * 3, double(f) / kFps,
                                FlashGuard::Layout::kRgb24));
    }
}

TEST(FlashGuard, EmptyPicturesAreLeftAlone) {
    FlashGuard guard;
    uint8 pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(guard.Pass(nullptr, 4, 4, 16, 0));
    EXPECT_FALSE(guard.Pass(pixel, 0, 1, 4, 0));
    EXPECT_FALSE(guard.Pass(pixel, 1, -1, 4, 0));
}

} // namespace
