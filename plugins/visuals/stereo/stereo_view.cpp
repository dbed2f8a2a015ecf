#include "stereo_view.h"

#include <algorithm>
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

void Plot(uint32_t* pixels, int32_t width, const Square& sq, int32_t x, int32_t y, uint32_t color,
          float amount) {
    if (x < sq.left || x >= sq.left + sq.side || y < sq.top || y >= sq.top + sq.side)
        return;
    visuals::AddPixel(pixels[size_t(y) * size_t(width) + size_t(x)], color, amount);
}

void DrawAxes(uint32_t* pixels, int32_t width, const Square& sq) {
    for (int32_t i = 0; i < sq.side; i++) {
        Plot(pixels, width, sq, sq.left + i, sq.top + i, kAxisColor, 1.0f);
        Plot(pixels, width, sq, sq.left + sq.side - 1 - i, sq.top + i, kAxisColor, 1.0f);
    }
}

void DrawTrace(uint32_t* pixels, int32_t width, const Square& sq, const int16_t* samples, int32_t frames,
               float gain, uint32_t color) {
    // The centre pixel: mid 0 and side 0 land on one column and one row.
    const int32_t cx = sq.left + sq.side / 2, cy = sq.top + sq.side / 2;
    const float reach = float(sq.side / 2) * gain / visuals::kFullScale;
    const visuals::Increment add = visuals::IncrementOf(color, kTraceAmount);
    // Positions in 16.16 fixed point, so that a segment's steps need no rounding call.
    auto point = [&](int32_t i, int64_t& x, int64_t& y) {
        const float left = samples[2 * i], right = samples[2 * i + 1];
        x = int64_t(std::nearbyint((float(cx) + (left - right) * 0.5f * reach) * 65536.0f));
        y = int64_t(std::nearbyint((float(cy) - (left + right) * 0.5f * reach) * 65536.0f));
    };
    auto plot = [&](int64_t fx, int64_t fy) {
        const int64_t x = (fx + 32768) >> 16, y = (fy + 32768) >> 16;
        if (x < sq.left || x >= sq.left + sq.side || y < sq.top || y >= sq.top + sq.side)
            return;
        visuals::AddIncrement(pixels[size_t(y) * size_t(width) + size_t(x)], add);
    };
    int64_t x0 = 0, y0 = 0;
    point(0, x0, y0);
    plot(x0, y0);
    for (int32_t i = 1; i < frames; i++) {
        int64_t x1 = 0, y1 = 0;
        point(i, x1, y1);
        const int64_t dx = x1 - x0, dy = y1 - y0;
        const int64_t steps = std::max((std::abs(dx) + 65535) >> 16, (std::abs(dy) + 65535) >> 16);
        // Each step of the segment, its start left out (the last one drew it).
        if (steps == 0) {
            plot(x1, y1);
        } else {
            const int64_t sx = dx / steps, sy = dy / steps;
            int64_t x = x0, y = y0;
            for (int64_t s = 1; s < steps; s++) {
                x += sx;
                y += sy;
                plot(x, y);
            }
            plot(x1, y1);
        }
        x0 = x1;
        y0 = y1;
    }
}

void DrawMeter(uint32_t* pixels, int32_t width, int32_t top, int32_t rows, float correlation) {
    const float c = std::clamp(correlation, -1.0f, 1.0f);
    const int32_t centre = width / 2;
    const int32_t at = std::clamp(int32_t(std::lround((c + 1.0f) * 0.5f * float(width - 1))), 0, width - 1);
    const int32_t from = std::min(centre, at), to = std::max(centre, at);
    const uint32_t bar = c >= 0 ? kPositiveColor : kNegativeColor;
    for (int32_t y = top; y < top + rows; y++) {
        uint32_t* out = pixels + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; x++)
            out[x] = x >= from && x <= to ? bar : kTrackColor;
        out[centre] = 0x909090;
        out[at] = 0xFFFFFF;
    }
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
    visuals::Fill(pixels, size_t(width) * size_t(height), 0);
    const int32_t meter = MeterRows(height);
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
