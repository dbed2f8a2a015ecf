#include "scope_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "../common/canvas.h"

namespace scope {
namespace {

constexpr float kFill = 0.8f;
constexpr float kMaxGain = 32.0f;
constexpr float kRise = 0.1f;

// The channel's value at a fractional frame position, linearly between frames.
float ValueAt(const int16_t* samples, int32_t frames, int channel, float position) {
    const float clamped = std::clamp(position, 0.0f, float(frames - 1));
    const int32_t index = int32_t(clamped);
    const float fraction = clamped - float(index);
    const float a = samples[2 * index + channel];
    const float b = index + 1 < frames ? samples[2 * (index + 1) + channel] : a;
    return a + (b - a) * fraction;
}

// floor() and ceil() of a value known not to be negative, without the
// library's calls.
int32_t FloorOf(float v) {
    return int32_t(v);
}
int32_t CeilOf(float v) {
    const int32_t t = int32_t(v);
    return t + int32_t(float(t) < v);
}

// Where column x's edges fall for `shown` frames over the width: the left
// edge at step * x and the right one at step * (x + 1); the frames strictly
// inside are those from ceil(left edge) below the right edge.
void PlaceEdges(Scratch& s, int32_t shown) {
    const int32_t width = s.width;
    const float step = float(shown) / float(width);
    for (int32_t e = 0; e <= width; e++) {
        const float position = step * float(e);
        s.edgeIndex[size_t(e)] = int32_t(position);
        s.edgeFraction[size_t(e)] = position - float(int32_t(position));
    }
    for (int32_t x = 0; x < width; x++) {
        const float from = step * float(x), to = step * float(x + 1);
        int32_t i = CeilOf(from);
        s.innerFirst[size_t(x)] = i;
        while (float(i) < to)
            i++;
        s.innerEnd[size_t(x)] = i;
    }
    s.shownFrames = shown;
}

// The lit rows of each column from the values it spans (low and high, in
// samples), as one thick pixel line draws them: heights on the channel's
// axis, clamped to its rows; each row's coverage is how much of it the span
// [min - 0.5, max + 0.5] of the heights overlaps (row r spans [r, r + 1]),
// which anti-aliases both ends, every row between them covered whole. The
// ends' pixels are `color` at that coverage, as visuals::Scaled makes them
// (a coverage clamped to 0 or 1 gives black or the colour itself). Selects
// and no library calls; GCC keeps float selects as branches (floating-point
// exceptions), so it still goes a column at a time.
VISUALS_VECTOR_CLONES void MakeRuns(const float* __restrict__ lowValues, const float* __restrict__ highValues,
                                    int32_t count, float centre, float scale, int32_t top, int32_t bottom,
                                    uint32_t color, int32_t* __restrict__ firsts, int32_t* __restrict__ lasts,
                                    uint32_t* __restrict__ firstPixels, uint32_t* __restrict__ lastPixels) {
    const float least = float(top) + 0.5f, most = float(bottom) + 0.5f;
    const float red = float(color >> 16), green = float((color >> 8) & 0xFF), blue = float(color & 0xFF);
    for (int32_t x = 0; x < count; x++) {
        const float from = std::clamp(centre + lowValues[x] * scale, least, most);
        const float to = std::clamp(centre + highValues[x] * scale, least, most);
        const float low = std::min(from, to) - 0.5f;
        const float high = std::max(from, to) + 0.5f;
        const int32_t first = std::max(top, FloorOf(low));
        const int32_t last = std::min(bottom, CeilOf(high) - 1);
        const float firstCoverage =
            std::clamp(std::min(high, float(first + 1)) - std::max(low, float(first)), 0.0f, 1.0f);
        const float lastCoverage =
            std::clamp(std::min(high, float(last + 1)) - std::max(low, float(last)), 0.0f, 1.0f);
        firsts[x] = first;
        lasts[x] = last;
        firstPixels[x] =
            uint32_t((int32_t(red * firstCoverage + 0.5f) << 16) |
                     (int32_t(green * firstCoverage + 0.5f) << 8) | int32_t(blue * firstCoverage + 0.5f));
        lastPixels[x] =
            uint32_t((int32_t(red * lastCoverage + 0.5f) << 16) |
                     (int32_t(green * lastCoverage + 0.5f) << 8) | int32_t(blue * lastCoverage + 0.5f));
    }
}

// The values each column of one channel spans: column x shows the frames
// between its two edges, from the value at the left edge to the one at the
// right edge through every frame between, so neighbouring columns meet.
// Answers false for a block without a frame.
bool SpanValues(Scratch& s, const int16_t* samples, int32_t frames, int channel) {
    const int32_t width = s.width;
    if (frames < 1)
        return false;
    const int32_t shown = ShownFrames(frames);
    const int32_t start = FindTrigger(samples, frames, channel, shown);
    // From the trigger on: the same tone draws the same columns wherever the
    // trigger falls in the block.
    samples += 2 * start;
    frames -= start;
    if (s.shownFrames != shown)
        PlaceEdges(s, shown);
    // Between frames linearly; an edge at or past the last frame takes its
    // value (only the last edges can be, when the trigger came last).
    const float step = float(shown) / float(width);
    for (int32_t e = 0; e <= width; e++) {
        const int32_t index = s.edgeIndex[size_t(e)];
        if (index + 1 < frames) {
            const float a = samples[2 * index + channel], b = samples[2 * (index + 1) + channel];
            s.edgeValue[size_t(e)] = a + (b - a) * s.edgeFraction[size_t(e)];
        } else {
            s.edgeValue[size_t(e)] = ValueAt(samples, frames, channel, step * float(e));
        }
    }
    for (int32_t x = 0; x < width; x++) {
        const float left = s.edgeValue[size_t(x)], right = s.edgeValue[size_t(x + 1)];
        float low = std::min(left, right), high = std::max(left, right);
        const int32_t end = std::min(s.innerEnd[size_t(x)], frames);
        for (int32_t i = s.innerFirst[size_t(x)]; i < end; i++) {
            const float v = samples[2 * i + channel];
            low = std::min(low, v);
            high = std::max(high, v);
        }
        s.low[size_t(x)] = low;
        s.high[size_t(x)] = high;
    }
    return true;
}

// One channel in rows [top, top + rows), over black: each column's run.
void DrawChannel(uint32_t* pixels, int32_t width, int32_t top, int32_t rows, const int16_t* samples,
                 int32_t frames, int channel, float gain, uint32_t color, Scratch& s) {
    const float centre = float(top) + float(rows / 2) + 0.5f;
    const float reach = std::max(0.0f, float(rows) / 2.0f - 1.0f);
    const float scale = -gain * reach / visuals::kFullScale;
    const int32_t bottom = top + rows - 1;
    if (!SpanValues(s, samples, frames, channel)) {
        // Silence: a flat line across the middle.
        std::fill(s.low.begin(), s.low.end(), 0.0f);
        std::fill(s.high.begin(), s.high.end(), 0.0f);
    }
    MakeRuns(s.low.data(), s.high.data(), width, centre, scale, top, bottom, color, s.first.data(),
             s.last.data(), s.firstPixel.data(), s.lastPixel.data());
    const size_t stride = size_t(width);
    for (int32_t x = 0; x < width; x++) {
        const int32_t first = s.first[size_t(x)], last = s.last[size_t(x)];
        uint32_t* pixel = pixels + size_t(first) * stride + size_t(x);
        *pixel = s.firstPixel[size_t(x)];
        for (int32_t y = first + 1; y < last; y++) {
            pixel += stride;
            *pixel = color;
        }
        if (last > first)
            pixels[size_t(last) * stride + size_t(x)] = s.lastPixel[size_t(x)];
    }
}

} // namespace

int32_t ShownFrames(int32_t frames) {
    return frames > 1 ? frames / 2 : std::max(frames, 0);
}

int32_t FindTrigger(const int16_t* samples, int32_t frames, int channel, int32_t shown) {
    for (int32_t i = 1; i <= frames - shown; i++) {
        if (samples[2 * (i - 1) + channel] < 0 && samples[2 * i + channel] >= 0)
            return i;
    }
    return 0;
}

float FollowGain(float gain, int32_t peak) {
    const float target =
        peak > 0 ? std::clamp(kFill * visuals::kFullScale / float(peak), 1.0f, kMaxGain) : kMaxGain;
    if (!(gain >= 1.0f) || target < gain)
        return target;
    return gain + (target - gain) * kRise;
}

int32_t PeakOf(const int16_t* samples, int32_t frames, int channel) {
    int32_t peak = 0;
    for (int32_t i = 0; i < frames; i++)
        peak = std::max(peak, std::abs(int32_t(samples[2 * i + channel])));
    return peak;
}

Colors ColorsFor(uint32_t rgba) {
    const uint32_t pixel = visuals::PixelOfRgba(rgba);
    const uint32_t red = pixel >> 16, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    if (red == green && green == blue)
        return {0x40FF70, 0x40A0FF};
    return {pixel, (green << 16) | (blue << 8) | red};
}

Scratch::Scratch(int32_t width, int32_t height)
    : width(width), height(height), edgeIndex(size_t(std::max(width, 0)) + 1),
      edgeFraction(size_t(std::max(width, 0)) + 1), innerFirst(size_t(std::max(width, 0))),
      innerEnd(size_t(std::max(width, 0))), edgeValue(size_t(std::max(width, 0)) + 1),
      low(size_t(std::max(width, 0))), high(size_t(std::max(width, 0))), first(size_t(std::max(width, 0))),
      last(size_t(std::max(width, 0))), firstPixel(size_t(std::max(width, 0))),
      lastPixel(size_t(std::max(width, 0))) {}

void Draw(uint32_t* pixels, int32_t width, int32_t height, const int16_t* samples, int32_t count,
          const float gains[2], Colors colors, Scratch& scratch) {
    if (width <= 0 || height <= 0)
        return;
    if (!scratch.Fits(width, height))
        scratch = Scratch(width, height);
    visuals::Fill(pixels, size_t(width) * size_t(height), 0);
    const int32_t frames = samples ? std::max(count, 0) / 2 : 0;
    const int32_t upper = std::max(height / 2, 1);
    DrawChannel(pixels, width, 0, upper, samples, frames, 0, gains[0], colors.left, scratch);
    if (height > upper)
        DrawChannel(pixels, width, upper, height - upper, samples, frames, 1, gains[1], colors.right,
                    scratch);
}

void Draw(uint32_t* pixels, int32_t width, int32_t height, const int16_t* samples, int32_t count,
          const float gains[2], Colors colors) {
    Scratch scratch;
    Draw(pixels, width, height, samples, count, gains, colors, scratch);
}

} // namespace scope
