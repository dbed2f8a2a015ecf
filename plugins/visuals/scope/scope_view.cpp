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

// One channel in rows [top, top + rows): column x shows the frames between
// its two edges, from the value at the left edge to the one at the right
// edge through every frame between, so neighbouring columns meet.
void DrawChannel(uint32_t* pixels, int32_t width, int32_t top, int32_t rows, const int16_t* samples,
                 int32_t frames, int channel, float gain, uint32_t color) {
    const float centre = float(top) + float(rows / 2) + 0.5f;
    const float reach = std::max(0.0f, float(rows) / 2.0f - 1.0f);
    const float scale = -gain * reach / visuals::kFullScale;
    const int32_t bottom = top + rows - 1;
    if (frames < 1) {
        for (int32_t x = 0; x < width; x++)
            visuals::DrawColumnSpan(pixels, width, x, top, bottom, centre, centre, color);
        return;
    }
    const int32_t shown = ShownFrames(frames);
    const int32_t start = FindTrigger(samples, frames, channel, shown);
    // From the trigger on: the same tone draws the same columns wherever the
    // trigger falls in the block.
    samples += 2 * start;
    frames -= start;
    const float step = float(shown) / float(width);
    auto height = [&](float value) {
        return std::clamp(centre + value * scale, float(top) + 0.5f, float(bottom) + 0.5f);
    };
    float left = ValueAt(samples, frames, channel, 0.0f);
    for (int32_t x = 0; x < width; x++) {
        const float from = step * float(x);
        const float to = step * float(x + 1);
        const float right = ValueAt(samples, frames, channel, to);
        float low = std::min(left, right), high = std::max(left, right);
        for (int32_t i = int32_t(std::ceil(from)); float(i) < to && i < frames; i++) {
            const float v = samples[2 * i + channel];
            low = std::min(low, v);
            high = std::max(high, v);
        }
        visuals::DrawColumnSpan(pixels, width, x, top, bottom, height(low), height(high), color);
        left = right;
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

void Draw(uint32_t* pixels, int32_t width, int32_t height, const int16_t* samples, int32_t count,
          const float gains[2], Colors colors) {
    if (width <= 0 || height <= 0)
        return;
    visuals::Fill(pixels, size_t(width) * size_t(height), 0);
    const int32_t frames = samples ? std::max(count, 0) / 2 : 0;
    const int32_t upper = std::max(height / 2, 1);
    DrawChannel(pixels, width, 0, upper, samples, frames, 0, gains[0], colors.left);
    if (height > upper)
        DrawChannel(pixels, width, upper, height - upper, samples, frames, 1, gains[1], colors.right);
}

} // namespace scope
