#include "stereo_view.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "../common/canvas.h"

namespace stereo {
namespace {

constexpr float kFill = 0.9f;
constexpr float kMaxGain = 32.0f;
// Each pass of the trace over a pixel adds this much of the colour, in 256ths.
constexpr uint32_t kTraceAmount = 115;
constexpr uint32_t kAxisColor = 0x303038;
constexpr uint32_t kTrackColor = 0x282828;
constexpr uint32_t kPositiveColor = 0x40D060;
constexpr uint32_t kNegativeColor = 0xE04040;

struct Square {
    int32_t left, top, side;
};

// The two diagonals of the square, added over what is there (where they
// cross, twice).
void DrawAxes(uint32_t* pixels, int32_t width, const Square& sq) {
    for (int32_t i = 0; i < sq.side; i++) {
        uint32_t* row = pixels + size_t(sq.top + i) * size_t(width);
        visuals::AddSaturated(row[sq.left + i], kAxisColor);
        visuals::AddSaturated(row[sq.left + sq.side - 1 - i], kAxisColor);
    }
}

// The pixels of the steps of segments inside the square, as indices into
// the picture, added in one run: a segment's steps are worked out several at
// once, and the additions need no check.
struct Steps {
    static constexpr int32_t kMost = 1024;
    // Room for the groups of eight AppendSteps writes whole.
    int32_t index[kMost + 16];
    int32_t count = 0;
};

// Appends the pixels of steps 1 to `count` (at most Steps::kMost) from
// (x, y) by (sx, sy), positions in 16.16 fixed point, each rounded to the
// nearest pixel: the steps of a segment, as x + s * sx is the sum of s steps.
// Steps are made in groups of eight, the first two groups whatever the count
// (most segments are short, and a loop's end costs more than they do); those
// past `count` are left unused.
inline void AppendSteps(int32_t* __restrict__ out, int32_t x, int32_t y, int32_t sx, int32_t sy,
                        int32_t count, int32_t width) {
    auto group = [&](int32_t base) {
        for (int32_t k = 0; k < 8; k++) {
            const int32_t s = base + k;
            out[s - 1] = ((y + s * sy + 32768) >> 16) * width + ((x + s * sx + 32768) >> 16);
        }
    };
    group(1);
    group(9);
    for (int32_t base = 17; base <= count; base += 8)
        group(base);
}

void AddSteps(uint32_t* pixels, Steps& steps, uint32_t add) {
#pragma GCC unroll 4
    for (int32_t i = 0; i < steps.count; i++)
        visuals::AddSaturated(pixels[size_t(steps.index[i])], add);
    steps.count = 0;
}

// The trace: the frames' points joined by straight segments stepped one
// pixel at a time, each step adding kTraceAmount of the colour, so that where
// the trace lingers it glows. Points off the square are not drawn.
VISUALS_VECTOR_CLONES void DrawTrace(uint32_t* pixels, int32_t width, const Square& sq,
                                     const int16_t* samples, int32_t frames, float gain, uint32_t color) {
    // The centre pixel: mid 0 and side 0 land on one column and one row.
    const int32_t cx = sq.left + sq.side / 2, cy = sq.top + sq.side / 2;
    const float reach = float(sq.side / 2) * gain / visuals::kFullScale;
    const visuals::Increment increment = visuals::IncrementOf(color, kTraceAmount);
    const uint32_t add = (increment.red << 16) | (increment.green << 8) | increment.blue;
    // Positions in 16.16 fixed point, so that a segment's steps need no rounding call.
    // Rounded half away from zero, inline (the library's rounding is a call).
    auto fixed = [](float v) {
        const float scaled = v * 65536.0f;
        return int64_t(scaled + (scaled >= 0 ? 0.5f : -0.5f));
    };
    auto point = [&](int32_t i, int64_t& x, int64_t& y) {
        const float left = samples[2 * i], right = samples[2 * i + 1];
        x = fixed(float(cx) + (left - right) * 0.5f * reach);
        y = fixed(float(cy) - (left + right) * 0.5f * reach);
    };
    // Pixel coordinates of a position; a pixel's unsigned offset from the
    // square's corner below its side is inside.
    auto pixelOf = [](int64_t v) { return (v + 32768) >> 16; };
    const uint64_t side = uint64_t(sq.side);
    auto inside = [&](int64_t x, int64_t y, int64_t margin) {
        return uint64_t(x - sq.left - margin) < side - 2 * uint64_t(margin) &&
               uint64_t(y - sq.top - margin) < side - 2 * uint64_t(margin);
    };
    // Batched where positions and indices fit 32 bits (any picture a screen
    // shows).
    const bool batched = sq.left + sq.side < (1 << 13) && int64_t(width) * (sq.top + sq.side) < (1 << 30);
    Steps steps;
    auto plot = [&](int64_t fx, int64_t fy) {
        const int64_t x = pixelOf(fx), y = pixelOf(fy);
        if (!inside(x, y, 0))
            return;
        if (!batched) {
            visuals::AddSaturated(pixels[size_t(y) * size_t(width) + size_t(x)], add);
            return;
        }
        if (steps.count == Steps::kMost)
            AddSteps(pixels, steps, add);
        steps.index[steps.count++] = int32_t(y * width + x);
    };
    // The segment from point i - 1 to point i, each step checked.
    auto segment = [&](int32_t i) {
        int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        point(i - 1, x0, y0);
        point(i, x1, y1);
        const int64_t dx = x1 - x0, dy = y1 - y0;
        const int64_t count = std::max((std::abs(dx) + 65535) >> 16, (std::abs(dy) + 65535) >> 16);
        // Each step of the segment, its start left out (the last one drew it),
        // by a reciprocal: a division a segment would cost more than its steps.
        const float inverse = 1.0f / float(std::max<int64_t>(count, 1));
        const int64_t sx = int64_t(float(dx) * inverse), sy = int64_t(float(dy) * inverse);
        int64_t x = x0, y = y0;
        for (int64_t s = 1; s < count; s++) {
            x += sx;
            y += sy;
            plot(x, y);
        }
        plot(x1, y1);
    };
    int64_t x0 = 0, y0 = 0;
    point(0, x0, y0);
    plot(x0, y0);
    // A segment of at most Steps::kMost steps whose ends are a pixel inside
    // the square stays inside: its steps stray from the exact line by less
    // than a pixel (a unit of 1/65536 per step, and float's rounding).
    if (!batched || sq.side <= 2) {
        for (int32_t i = 1; i < frames; i++)
            segment(i);
        AddSteps(pixels, steps, add);
        return;
    }
    // Segments in chunks: their ends, steps and whether they are inside worked
    // out for the whole chunk at once (in 32 bits: a position inside the
    // square is below 2^29, and one beyond is clamped there and marked
    // outside), then each segment inside added as pixel indices.
    constexpr int32_t kChunk = 256;
    constexpr uint32_t kSafeBits = 0x4E000000u; // 2^29
    constexpr uint32_t kHalfBits = 0x3F000000u; // 0.5
    float fxs[kChunk + 1], fys[kChunk + 1];
    int32_t xs[kChunk + 1], ys[kChunk + 1], within[kChunk + 1], ends[kChunk + 1];
    int32_t counts[kChunk + 1], stepX[kChunk + 1], stepY[kChunk + 1], fast[kChunk + 1];
    const uint32_t room = uint32_t(sq.side - 2);
    const int32_t inLeft = sq.left + 1, inTop = sq.top + 1;
    const float centreX = float(cx), centreY = float(cy);
    for (int32_t start = 1; start < frames; start += kChunk) {
        const int32_t n = std::min(kChunk, frames - start);
        // Points start - 1 to start + n - 1.
        const int16_t* at = samples + 2 * (start - 1);
        for (int32_t j = 0; j <= n; j++) {
            const float left = at[2 * j], right = at[2 * j + 1];
            fxs[j] = (centreX + (left - right) * 0.5f * reach) * 65536.0f;
            fys[j] = (centreY - (left + right) * 0.5f * reach) * 65536.0f;
        }
        // On the bits, so that the loop has no branch: a magnitude below
        // kSafe (a NaN's is above), the position rounded half away from zero
        // as `fixed` rounds; beyond kSafe a position is taken as 0 (its
        // segments go the checked way).
        for (int32_t j = 0; j <= n; j++) {
            const uint32_t bx = std::bit_cast<uint32_t>(fxs[j]), by = std::bit_cast<uint32_t>(fys[j]);
            const uint32_t safe =
                uint32_t((bx & 0x7FFFFFFFu) < kSafeBits) & uint32_t((by & 0x7FFFFFFFu) < kSafeBits);
            const uint32_t keep = 0u - safe;
            const float fx = std::bit_cast<float>(bx & keep), fy = std::bit_cast<float>(by & keep);
            const int32_t x = int32_t(fx + std::bit_cast<float>(kHalfBits | (bx & keep & 0x80000000u)));
            const int32_t y = int32_t(fy + std::bit_cast<float>(kHalfBits | (by & keep & 0x80000000u)));
            xs[j] = x;
            ys[j] = y;
            const int32_t px = (x + 32768) >> 16, py = (y + 32768) >> 16;
            within[j] =
                int32_t(safe) & int32_t(uint32_t(px - inLeft) < room) & int32_t(uint32_t(py - inTop) < room);
            ends[j] = int32_t(uint32_t(py) * uint32_t(width) + uint32_t(px));
        }
        for (int32_t j = 1; j <= n; j++) {
            const int32_t dx = xs[j] - xs[j - 1], dy = ys[j] - ys[j - 1];
            const int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
            const int32_t cx16 = (ax + 65535) >> 16, cy16 = (ay + 65535) >> 16;
            const int32_t count = cx16 > cy16 ? cx16 : cy16;
            const float inverse = 1.0f / float(count > 1 ? count : 1);
            counts[j] = count;
            stepX[j] = int32_t(float(dx) * inverse);
            stepY[j] = int32_t(float(dy) * inverse);
            fast[j] = within[j] & within[j - 1] & int32_t(count <= Steps::kMost);
        }
        for (int32_t j = 1; j <= n; j++) {
            if (!fast[j]) {
                segment(start - 1 + j);
                continue;
            }
            if (steps.count + counts[j] + 16 > Steps::kMost)
                AddSteps(pixels, steps, add);
            AppendSteps(steps.index + steps.count, xs[j - 1], ys[j - 1], stepX[j], stepY[j], counts[j] - 1,
                        width);
            steps.count += std::max(counts[j] - 1, 0);
            // The segment's end, inside.
            steps.index[steps.count++] = ends[j];
        }
    }
    AddSteps(pixels, steps, add);
}

void DrawMeter(uint32_t* pixels, int32_t width, int32_t top, int32_t rows, float correlation) {
    const float c = std::clamp(correlation, -1.0f, 1.0f);
    const int32_t centre = width / 2;
    const int32_t at = std::clamp(int32_t(std::lround((c + 1.0f) * 0.5f * float(width - 1))), 0, width - 1);
    const int32_t from = std::min(centre, at), to = std::max(centre, at);
    const uint32_t bar = c >= 0 ? kPositiveColor : kNegativeColor;
    // One row, then copies of it.
    uint32_t* first = pixels + size_t(top) * size_t(width);
    visuals::Fill(first, size_t(width), kTrackColor);
    visuals::Fill(first + from, size_t(to - from + 1), bar);
    first[centre] = 0x909090;
    first[at] = 0xFFFFFF;
    for (int32_t y = top + 1; y < top + rows; y++)
        std::copy(first, first + width, pixels + size_t(y) * size_t(width));
}

} // namespace

float Correlation(const int16_t* samples, int32_t frames) {
    double lr = 0, ll = 0, rr = 0;
    for (int32_t i = 0; i < frames; i++) {
        const double l = samples[2 * i], r = samples[2 * i + 1];
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    if (ll <= 0 || rr <= 0)
        return 0.0f;
    return float(std::clamp(lr / std::sqrt(ll * rr), -1.0, 1.0));
}

float FollowCorrelation(float shown, float block) {
    return shown + (block - shown) / 3.0f;
}

int32_t PeakOf(const int16_t* samples, int32_t frames) {
    int32_t peak = 0;
    for (int32_t i = 0; i < frames; i++) {
        const int32_t l = samples[2 * i], r = samples[2 * i + 1];
        peak = std::max({peak, std::abs(l + r) / 2, std::abs(l - r) / 2});
    }
    return peak;
}

float FollowGain(float gain, int32_t peak) {
    const float target =
        peak > 0 ? std::clamp(kFill * visuals::kFullScale / float(peak), 1.0f, kMaxGain) : kMaxGain;
    if (!(gain >= 1.0f) || target < gain)
        return target;
    return gain + (target - gain) * 0.1f;
}

int32_t MeterRows(int32_t height) {
    if (height < 8)
        return std::min(height, 1);
    return std::max(3, height / 16);
}

void Draw(uint32_t* pixels, int32_t width, int32_t height, const int16_t* samples, int32_t count, float gain,
          float correlation, uint32_t color) {
    if (width <= 0 || height <= 0)
        return;
    const int32_t meter = MeterRows(height);
    // The meter's rows are all written by the meter.
    visuals::Fill(pixels, size_t(width) * size_t(height - meter), 0);
    const int32_t above = height - meter - (height >= 8 ? 1 : 0);
    const int32_t side = std::min(width, above);
    if (side > 0) {
        const Square square{(width - side) / 2, (above - side) / 2, side};
        DrawAxes(pixels, width, square);
        const int32_t frames = samples ? std::max(count, 0) / 2 : 0;
        if (frames > 0)
            DrawTrace(pixels, width, square, samples, frames, gain, color);
    }
    if (meter > 0)
        DrawMeter(pixels, width, height - meter, meter, correlation);
}

} // namespace stereo
