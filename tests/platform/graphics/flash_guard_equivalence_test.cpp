// The flash guard against its plain reference (every candidate blend judged
// over every pixel): long random and structured sequences must give the same
// answer and the same bytes for every picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/FlashGuard.h"
#include "tests/platform/graphics/flash_guard_reference.h"

namespace {

struct Colour {
    uint8 r, g, b;
};

// Picture `frame` of a sequence at a size: each pixel's colour.
using Picture = std::function<Colour(int64 frame, int32 x, int32 y)>;

struct Sequence {
    std::string name;
    int32 width, height;
    Picture picture;
    int64 frames = 240;
    FlashGuard::Layout layout = FlashGuard::Layout::kXrgb32;
    int32 padding = 0;           // bytes after each row
    bool irregularTimes = false; // random gaps (some none) instead of 60 a second
    bool expectDamping = true;
};

Colour Grey(int v) {
    return Colour{uint8(v), uint8(v), uint8(v)};
}

// Fills `bytes` with picture `frame`; the padding and X bytes get a pattern
// of their own, so that a guard that writes them shows it.
void Fill(const Sequence& s, int64 frame, int32 stride, std::vector<uint8>& bytes) {
    const int32 bytesPerPixel = s.layout == FlashGuard::Layout::kXrgb32 ? 4 : 3;
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8(0xA5 ^ (i * 7) ^ uint64(frame));
    for (int32 y = 0; y < s.height; y++) {
        for (int32 x = 0; x < s.width; x++) {
            Colour c = s.picture(frame, x, y);
            uint8* p = &bytes[size_t(y) * size_t(stride) + size_t(x) * size_t(bytesPerPixel)];
            if (s.layout == FlashGuard::Layout::kXrgb32) {
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            } else {
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
        }
    }
}

// Runs `s` through both guards, ours with or without its AVX2 lanes;
// answers how many pictures were damped.
int64 Compare(const Sequence& s, bool wideLanes) {
    const int32 bytesPerPixel = s.layout == FlashGuard::Layout::kXrgb32 ? 4 : 3;
    const int32 stride = s.width * bytesPerPixel + s.padding;
    FlashGuard guard, beside;
    guard.UseWideLanes(wideLanes);
    beside.UseWideLanes(wideLanes);
    vxtest::ReferenceFlashGuard reference;
    std::mt19937 random(99);
    std::vector<uint8> ours(size_t(stride) * size_t(s.height)), theirs, input;
    // What the guard that leaves the picture alone keeps to show, rows of
    // its own width apart, and a copy of the last of it.
    const int32 shownStride = s.width * 4 + 8;
    std::vector<uint8> shown(size_t(shownStride) * size_t(s.height), 0x5A), before;
    double seconds = 0;
    int64 damped = 0;
    for (int64 f = 0; f < s.frames; f++) {
        Fill(s, f, stride, ours);
        theirs = ours;
        input = ours;
        const std::vector<uint8> untouched = input;
        bool changed = guard.Pass(ours.data(), s.width, s.height, stride, seconds, s.layout);
        bool expected = reference.Pass(theirs.data(), s.width, s.height, stride, seconds, s.layout);
        EXPECT_EQ(changed, expected) << "picture " << f;
        if (ours != theirs) {
            for (size_t i = 0; i < ours.size(); i++) {
                if (ours[i] != theirs[i]) {
                    ADD_FAILURE() << "picture " << f << ": byte " << i % size_t(stride) << " of row "
                                  << i / size_t(stride) << " is " << int(ours[i]) << ", not "
                                  << int(theirs[i]);
                    break;
                }
            }
            return damped;
        }
        if (s.layout == FlashGuard::Layout::kXrgb32) {
            before = shown;
            FlashGuard::Area written;
            EXPECT_EQ(beside.PassTo(input.data(), stride, shown.data(), shownStride, s.width, s.height,
                                    seconds, &written),
                      expected)
                << "picture " << f << ", kept beside";
            for (int32 y = 0; y < s.height; y++) {
                for (int32 x = 0; x < s.width; x++) {
                    uint32 want, got, was;
                    std::memcpy(&want, &theirs[size_t(y) * size_t(stride) + size_t(x) * 4], 4);
                    std::memcpy(&got, &shown[size_t(y) * size_t(shownStride) + size_t(x) * 4], 4);
                    std::memcpy(&was, &before[size_t(y) * size_t(shownStride) + size_t(x) * 4], 4);
                    bool inside =
                        x >= written.left && x <= written.right && y >= written.top && y <= written.bottom;
                    if (got != (0xFF000000u | (want & 0x00FFFFFFu)) || (!inside && got != was)) {
                        ADD_FAILURE()
                            << "picture " << f << ", kept beside, at " << x << "," << y << ": " << std::hex
                            << got << ", not " << want << (inside ? "" : " (outside the box written)");
                        return damped;
                    }
                }
            }
            EXPECT_EQ(input, untouched) << "picture " << f << ": the picture kept beside was written";
        }
        damped += expected;
        if (s.irregularTimes) {
            int gap = int(random() % 8);
            seconds += gap == 0 ? 0.0 : gap * 0.007;
        } else {
            seconds = double(f + 1) / 60.0;
        }
    }
    return damped;
}

// Every sequence with and without the AVX2 lanes (where the processor has
// them; otherwise both runs are the same). The portable lanes see the first
// 120 pictures only: the reference's plain judging of every blend is slow
// under the sanitizers.
template <typename Sequences> void CompareAll(const Sequences& sequences) {
    for (bool wide : {true, false}) {
        for (Sequence s : sequences) {
            SCOPED_TRACE(s.name + (wide ? ", wide lanes" : ", portable lanes"));
            if (!wide)
                s.frames = std::min<int64>(s.frames, 120);
            int64 damped = Compare(s, wide);
            // Whether a sequence is damped at all is its own matter, told by
            // its whole length.
            if (!wide)
                continue;
            if (s.expectDamping)
                EXPECT_GT(damped, 0) << "the sequence never asked the guard to damp";
            else
                EXPECT_EQ(damped, 0);
        }
    }
}

TEST(FlashGuardAgainstReference, SameAnswersAndPixelsOverLongSequences) {
    // Per-frame random levels drawn once, so that a picture is a pure
    // function of its frame.
    std::mt19937 random(7);
    std::vector<int> level(4096), held;
    for (size_t i = 0; i < level.size(); i++) {
        level[i] = int(random() % 256);
        held.insert(held.end(), size_t(1 + random() % 4), level[i]);
    }
    auto noise = [](int64 frame, int32 x, int32 y, uint32 salt) {
        uint32 h = uint32(frame) * 0x9E3779B1u ^ uint32(x) * 0x85EBCA6Bu ^ uint32(y) * 0xC2B2AE35u ^ salt;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        return h;
    };
    const Sequence sequences[] = {
        // A whole picture of one grey that jumps at random, held 1-4 pictures.
        {"one grey, random levels and holds", 61, 41,
         [&](int64 f, int32, int32) { return Grey(held[size_t(f) % held.size()]); }, 240,
         FlashGuard::Layout::kXrgb32, 12},
        // Four cells as a split shows them: two strobes in opposite phase, a
        // fade and a still one.
        {"cells: two strobes, a fade, a still", 48, 36,
         [](int64 f, int32 x, int32 y) {
             int cell = (x >= 24) + 2 * (y >= 18);
             switch (cell) {
             case 0:
                 return Grey(f % 3 == 0 ? 255 : 10);
             case 1:
                 return Grey(f % 3 == 0 ? 10 : 255);
             case 2:
                 return Grey(int(f * 3 % 256));
             default:
                 return Colour{20, 60, 200};
             }
         }},
        {"red flashes of random depth on black", 45, 33,
         [&](int64 f, int32 x, int32) {
             int v = level[size_t(f) % level.size()];
             if (f % 2 == 0)
                 return Colour{0, 0, 0};
             return x % 5 == 0 ? Colour{uint8(v), uint8(v / 2), uint8(v / 3)}
                               : Colour{uint8(v), 0, uint8(v / 9)};
         },
         240, FlashGuard::Layout::kRgb24, 5},
        {"fades up and down with dither, now and then a jump", 63, 40,
         [&](int64 f, int32 x, int32 y) {
             int v = int(f % 120 < 60 ? f % 120 * 4 : (120 - f % 120) * 4);
             v += int(noise(f, x, y, 1) % 9) - 4;
             if (f % 37 == 0 || (f > 120 && f % 4 == 0))
                 v = 255 - v;
             return Grey(std::clamp(v, 0, 255));
         }},
        // Runs of one pixel everywhere.
        {"noise, every pixel new every picture", 33, 17,
         [&](int64 f, int32 x, int32 y) {
             uint32 h = noise(f / 2, x, y, 2);
             return Colour{uint8(h), uint8(h >> 8), uint8(h >> 16)};
         },
         180, FlashGuard::Layout::kXrgb32, 4, true},
        {"noise strobe: random pixels bright or dark, flipping", 50, 29,
         [&](int64 f, int32 x, int32 y) {
             uint32 h = noise(0, x, y, 3);
             bool bright = ((f / 2) + (h & 1)) % 2 == 0;
             return bright ? Colour{uint8(200 + h % 56), uint8(190 + (h >> 8) % 66), uint8(h >> 16)}
                           : Colour{uint8(h % 30), uint8((h >> 8) % 30), uint8((h >> 16) % 30)};
         }},
        {"a still picture with rectangles that change", 120, 70,
         [&](int64 f, int32 x, int32 y) {
             int64 k = f / 3;
             int32 left = int32(noise(k, 0, 0, 4) % 120), top = int32(noise(k, 0, 0, 5) % 70);
             int32 w = 10 + int32(noise(k, 0, 0, 6) % 100), h = 5 + int32(noise(k, 0, 0, 7) % 60);
             if (x >= left && x < left + w && y >= top && y < top + h)
                 return Grey(k % 2 == 0 ? 250 : 5);
             return Colour{uint8(x * 2), uint8(y * 3), 90};
         },
         240, FlashGuard::Layout::kXrgb32, 0, true},
        // Neighbours that reach the same colour by different histories (one
        // counted toward the picture's transition, one not) must stay apart.
        {"bands toggling black and white at their own times", 96, 12,
         [&](int64 f, int32 x, int32) {
             int32 band = x / 6;
             return Grey(noise(f / (1 + band % 3), band, 0, 8) % 3 == 0 ? 255 : 0);
         },
         300},
        {"bands toggling black, white and reds at their own times", 96, 12,
         [&](int64 f, int32 x, int32) {
             const Colour colours[] = {{0, 0, 0},    {255, 255, 255}, {255, 0, 0},  {150, 0, 0},
                                       {200, 0, 90}, {255, 0, 60},    {120, 20, 0}, {60, 60, 60}};
             int32 band = x / 6;
             uint32 pick = noise(f / (1 + band % 3), band, 0, 8);
             return band % 3 == 0 ? Grey(pick % 3 == 0 ? 255 : 0) : colours[pick % 8];
         },
         300},
        {"a strobe in a picture one pixel wide", 1, 23,
         [](int64 f, int32, int32) { return Grey(f % 2 == 0 ? 0 : 255); }},
        {"a strobe in a picture one row high", 37, 1,
         [](int64 f, int32 x, int32) { return Grey((f + (x > 30)) % 2 == 0 ? 0 : 255); }, 240,
         FlashGuard::Layout::kRgb24, 1},
        {"a slow fade alone", 31, 16, [](int64 f, int32, int32) { return Grey(int(f % 480 / 2)); }, 480,
         FlashGuard::Layout::kXrgb32, 0, false, false},
    };
    CompareAll(sequences);
}

// The lanes of the common path: every pattern of changed lanes in a block
// of eight, blocks cut by odd widths and rows apart by odd strides, runs
// across blocks, and pixels the table has not measured yet.
TEST(FlashGuardAgainstReference, EveryLanePatternAtOddWidthsAndStrides) {
    auto hash = [](int64 frame, int32 x, int32 y) {
        uint32 h = uint32(frame) * 0x9E3779B1u ^ uint32(x) * 0x85EBCA6Bu ^ uint32(y) * 0xC2B2AE35u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        return h ^ (h >> 12);
    };
    // A pixel changes in picture f where bit (x mod 8) of its block's
    // pattern is set; the patterns run through all 256 over the pictures.
    auto changes = [](int64 f, int32 x, int32 y) {
        const uint32 pattern = uint32(f * 37 + (x / 8) * 11 + y * 5) & 0xFF;
        return ((pattern >> (x % 8)) & 1) != 0;
    };
    // Each changing pixel steps among black, white, a saturated red and a
    // grey, so that both kinds rise and fall and some moves are too small.
    const Colour steps[] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {128, 128, 128}, {250, 245, 240}};
    auto colourOf = [&](int64 f, int32 x, int32 y) {
        int64 moves = 0;
        for (int64 k = 1; k <= f; k++)
            moves += changes(k, x, y);
        return steps[size_t(moves + hash(0, x, y) % 5) % 5];
    };
    std::vector<Sequence> sequences;
    for (int32 width : {8, 9, 15, 16, 17, 23, 41}) {
        sequences.push_back({"patterns, width " + std::to_string(width), width, 6,
                             [=](int64 f, int32 x, int32 y) { return colourOf(f, x, y); }, 200,
                             FlashGuard::Layout::kXrgb32, width % 3 * 4 + 4});
    }
    sequences.push_back({"patterns, 24-bit rows, width 19", 19, 5,
                         [=](int64 f, int32 x, int32 y) { return colourOf(f, x, y); }, 200,
                         FlashGuard::Layout::kRgb24, 7});
    // Runs of one colour that start and end inside blocks, over a noisy
    // ground of many colours (more than the table holds at once).
    sequences.push_back({"runs across blocks on noise", 70, 9,
                         [=](int64 f, int32 x, int32 y) {
                             const int32 start = int32(hash(f / 2, 0, y) % 40),
                                         length = int32(hash(f / 2, 1, y) % 30);
                             if (x >= start && x < start + length)
                                 return f / 2 % 2 == 0 ? Colour{255, 255, 255} : Colour{10, 10, 10};
                             const uint32 h = hash(f / 3, x, y);
                             return Colour{uint8(h), uint8(h >> 8), uint8(h >> 16)};
                         },
                         180, FlashGuard::Layout::kXrgb32, 12, true});
    CompareAll(sequences);
}

// A colour whose luminance, or whose red (a saturated red), is exactly
// `target`, found by bisection along blue: luminance grows with it, red
// falls (and is no longer saturated past some blue).
Colour ColourMeasuring(int32 target, bool red) {
    auto measure = [&](int r, int g, int b) {
        int32 luma, redValue;
        bool saturated;
        vxtest::reference_detail::Measure(r, g, b, &luma, &redValue, &saturated);
        return red ? (saturated ? redValue : -1) : luma;
    };
    for (int r = 0; r < 256; r++) {
        for (int g = 0; g < 256; g++) {
            // Red falls as green or blue grows; luminance rises.
            int lo = 0, hi = 255;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                const int32 v = measure(r, g, mid);
                if (red ? v > target : v < target)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            if (measure(r, g, lo) == target)
                return Colour{uint8(r), uint8(g), uint8(lo)};
        }
    }
    ADD_FAILURE() << "no colour measures " << target;
    return Colour{0, 0, 0};
}

// A whole picture between two colours whose measures differ by a step's
// bound, or whose darker state sits at the darker bound, and then a strobe
// of black and white or red: a move one unit of the measure off the bound made or
// missed changes when the strobe is first damped.
TEST(FlashGuardAgainstReference, MovesAtTheBoundsOfAStep) {
    constexpr int32 kLumaStep = 6554, kLumaDarker = 52429, kRedStep = 4000;
    const Colour black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0};
    const struct {
        const char* name;
        Colour a, b;
        Colour strobe; // with black
    } pairs[] = {
        {"luminance a step apart", black, ColourMeasuring(kLumaStep, false), white},
        {"luminance one short of a step", black, ColourMeasuring(kLumaStep - 1, false), white},
        {"the darker state at the bound", ColourMeasuring(kLumaDarker, false),
         ColourMeasuring(kLumaDarker + kLumaStep, false), white},
        {"the darker state below the bound", ColourMeasuring(kLumaDarker - 1, false),
         ColourMeasuring(kLumaDarker - 1 + kLumaStep, false), white},
        {"red a step apart", black, ColourMeasuring(kRedStep, true), red},
        {"red past a step", black, ColourMeasuring(kRedStep + 1, true), red},
    };
    std::vector<Sequence> sequences;
    for (const auto& pair : pairs) {
        // Either colour first, and the strobe from white or from black.
        for (int64 phase = 0; phase < 4; phase++) {
            sequences.push_back({std::string(pair.name) + ", phase " + std::to_string(phase), 21, 3,
                                 [=](int64 f, int32, int32) {
                                     if (f < 12)
                                         return (f + phase) % 2 == 0 ? pair.a : pair.b;
                                     return (f + phase / 2) % 2 == 0 ? black : pair.strobe;
                                 },
                                 60, FlashGuard::Layout::kXrgb32, 4});
        }
    }
    CompareAll(sequences);
}

TEST(FlashGuardAgainstReference, NewSizesAndResetsMidwayStayInStep) {
    FlashGuard guard;
    vxtest::ReferenceFlashGuard reference;
    const int32 sizes[][2] = {{17, 9}, {16, 4}, {17, 9}, {3, 3}};
    int64 f = 0;
    for (int round = 0; round < 8; round++) {
        const int32 width = sizes[round % 4][0], height = sizes[round % 4][1], stride = width * 4;
        if (round == 5) {
            guard.Reset();
            reference.Reset();
        }
        for (int k = 0; k < 40; k++, f++) {
            std::vector<uint8> ours(size_t(stride) * size_t(height));
            for (size_t i = 0; i < ours.size(); i++)
                ours[i] = uint8((f % 2 == 0 ? 0x10 : 0xF0) + i % 13);
            std::vector<uint8> theirs = ours;
            double at = double(f) / 60.0;
            ASSERT_EQ(guard.Pass(ours.data(), width, height, stride, at),
                      reference.Pass(theirs.data(), width, height, stride, at))
                << "picture " << f;
            ASSERT_EQ(ours, theirs) << "picture " << f;
        }
    }
}

} // namespace
