#include "beat_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "../common/canvas.h"
#include "../common/tiny_text.h"

namespace beat {
namespace {

constexpr uint32_t kBackground = 0x000000;
constexpr uint32_t kTimelineBackground = 0x101010;
constexpr uint32_t kOnsetTick = 0x606060;
constexpr uint32_t kLabel = 0xA0A0A0;

// A vertical tick `age` seconds ago on the timeline, `width` pixels wide.
void Tick(uint32_t* pixels, int32_t width, int32_t height, int32_t rows, float age, int32_t tickWidth,
          uint32_t color) {
    if (!(age >= 0) || age > kTimelineSeconds)
        return;
    const int32_t right = width - 1 - int32_t(std::lround(age / kTimelineSeconds * (width - 1)));
    for (int32_t x = std::max(0, right - tickWidth + 1); x <= right; x++)
        for (int32_t y = height - rows; y < height; y++)
            pixels[size_t(y) * size_t(width) + size_t(x)] = color;
}

} // namespace

float PulseLevel(double sincePulse) {
    if (!(sincePulse >= 0))
        return 0;
    const double level = std::exp(-sincePulse / kPulseFade);
    return level < 0.01 ? 0.0f : float(level);
}

int32_t TimelineRows(int32_t height) {
    return height < 8 ? 0 : std::max(2, height / 8);
}

DiscPlace PlaceDisc(int32_t width, int32_t height) {
    const int32_t above = height - TimelineRows(height);
    DiscPlace place;
    place.x = width / 2.0f;
    place.y = above / 2.0f;
    // A quarter of the shorter side: at most pi / 16 of the picture's area.
    place.largest = 0.25f * float(std::min(width, above));
    return place;
}

float DiscRadius(const DiscPlace& place, float level) {
    return place.largest * (0.6f + 0.4f * std::clamp(level, 0.0f, 1.0f));
}

void TempoText(double bpm, char* out, int32_t size) {
    if (bpm > 0)
        std::snprintf(out, size_t(size), "%d BPM", int(std::lround(std::min(bpm, 999.0))));
    else
        std::snprintf(out, size_t(size), "--- BPM");
}

void Draw(uint32_t* pixels, int32_t width, int32_t height, const Scene& scene, uint32_t color) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    visuals::Fill(pixels, size_t(width) * size_t(height), kBackground);
    const int32_t rows = TimelineRows(height);
    const int32_t above = height - rows;

    // The disc, anti-aliased at its edge, dim at rest.
    const float level = PulseLevel(scene.sincePulse);
    const DiscPlace place = PlaceDisc(width, height);
    const float radius = DiscRadius(place, level);
    const uint32_t lit = visuals::Scaled(color, 0.2f + 0.8f * level);
    const int32_t top = std::max(0, int32_t(std::floor(place.y - radius - 1)));
    const int32_t bottom = std::min(above - 1, int32_t(std::ceil(place.y + radius + 1)));
    // Rows are filled whole inside the disc; only the pixels near its edge
    // are measured for their coverage.
    const float inner = std::max(0.0f, radius - 0.5f), outer = radius + 0.5f;
    for (int32_t y = top; y <= bottom; y++) {
        const float dy = float(y) + 0.5f - place.y;
        if (dy * dy >= outer * outer)
            continue;
        uint32_t* row = pixels + size_t(y) * size_t(width);
        const float outerReach = std::sqrt(outer * outer - dy * dy);
        const float innerReach = dy * dy < inner * inner ? std::sqrt(inner * inner - dy * dy) : 0.0f;
        // Pixels whose centre is within `inner` are fully covered.
        const int32_t fullLeft =
            innerReach > 0 ? std::max(0, int32_t(std::ceil(place.x - innerReach - 0.5f))) : 1;
        const int32_t fullRight =
            innerReach > 0 ? std::min(width - 1, int32_t(std::floor(place.x + innerReach - 0.5f))) : 0;
        const int32_t left = std::max(0, int32_t(std::floor(place.x - outerReach)));
        const int32_t right = std::min(width - 1, int32_t(std::ceil(place.x + outerReach)));
        for (int32_t x = left; x <= right; x++) {
            if (x >= fullLeft && x <= fullRight) {
                std::fill(row + x, row + fullRight + 1, lit);
                x = fullRight;
                continue;
            }
            const float dx = float(x) + 0.5f - place.x;
            const float coverage = std::clamp(outer - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            if (coverage > 0)
                row[x] = coverage >= 1.0f ? lit : visuals::Scaled(lit, coverage);
        }
    }

    // The timeline: onsets thin and grey, pulses wider in the colour.
    if (rows > 0) {
        for (int32_t y = above; y < height; y++)
            std::fill(pixels + size_t(y) * size_t(width), pixels + size_t(y + 1) * size_t(width),
                      kTimelineBackground);
        for (int32_t i = 0; scene.onsetAges != nullptr && i < scene.onsets; i++)
            Tick(pixels, width, height, rows, scene.onsetAges[i], 1, kOnsetTick);
        const int32_t pulseWidth = std::max(2, width / 200);
        for (int32_t i = 0; scene.pulseAges != nullptr && i < scene.pulses; i++)
            Tick(pixels, width, height, rows, scene.pulseAges[i], pulseWidth, color);
    }

    // The tempo, where there is room for it.
    char text[16];
    TempoText(scene.bpm, text, sizeof text);
    const int32_t scale = std::clamp(std::min(width / 160, height / 120), 1, 8);
    const int32_t pad = std::max(1, std::min(width, height) / 40);
    if (visuals::TextWidth(text, scale) + 2 * pad <= width &&
        visuals::kGlyphHeight * scale + 2 * pad <= above)
        visuals::DrawText(pixels, width, height, pad, pad, text, scale, kLabel);
}

} // namespace beat
