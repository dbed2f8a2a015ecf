#include "loudness_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "../common/canvas.h"
#include "../common/tiny_text.h"

namespace loudness {
namespace {

// Pixels [from, to) to `value`, through the C library's wide fill, which
// stores whole vectors of the processor at hand.
static_assert(sizeof(wchar_t) == sizeof(uint32_t));
inline void FillSpan(uint32_t* from, uint32_t* to, uint32_t value) {
    if (to > from)
        std::wmemset(reinterpret_cast<wchar_t*>(from), wchar_t(value), size_t(to - from));
}

void FillBox(uint32_t* pixels, int32_t width, const Box& box, uint32_t value) {
    for (int32_t y = box.top; y <= box.bottom; y++)
        FillSpan(pixels + size_t(y) * size_t(width) + size_t(box.left),
                 pixels + size_t(y) * size_t(width) + size_t(box.right) + 1, value);
}

// The part of a meter from `row` down to its bottom lit, rows above `warn`
// in `over`, the rest of it dim.
void DrawBar(uint32_t* pixels, int32_t width, const Box& box, int32_t row, int32_t warn, uint32_t color,
             uint32_t over) {
    for (int32_t y = box.top; y <= box.bottom; y++) {
        const uint32_t value = y < row ? kFrame : y < warn ? over : color;
        FillSpan(pixels + size_t(y) * size_t(width) + size_t(box.left),
                 pixels + size_t(y) * size_t(width) + size_t(box.right) + 1, value);
    }
}

// "-23.0", or "--.-" with nothing to show.
void Figure(char* out, size_t size, const char* name, double value) {
    if (std::isfinite(value))
        std::snprintf(out, size, "%s %.1f", name, std::clamp(value, -99.9, 99.9));
    else
        std::snprintf(out, size, "%s --.-", name);
}

// The history's height for `value`, as a row position (row r spans [r, r + 1]).
float HistoryRow(const Box& box, double value, double low, double high) {
    const double fraction = std::clamp((value - low) / (high - low), 0.0, 1.0);
    return float(box.bottom + 0.5 - fraction * (box.bottom - box.top));
}

} // namespace

Layout MakeLayout(int32_t width, int32_t height) {
    Layout layout;
    if (width <= 0 || height <= 0)
        return layout;
    const int32_t pad = std::max(1, std::min(width, height) / 40);
    const int32_t top = pad, bottom = height - 1 - pad;
    // The meters take two fifths of the width, four bars with gaps between.
    const int32_t metersWidth = std::max(4, width * 2 / 5);
    int32_t gap = pad;
    int32_t bar = (metersWidth - 5 * gap) / 4;
    if (bar < 1) {
        gap = 0;
        bar = std::max(1, metersWidth / 4);
    }
    for (int32_t i = 0; i < 4; i++) {
        const int32_t left = gap + i * (bar + gap);
        layout.meters[i] = {left, top, std::min(width - 1, left + bar - 1), bottom};
    }
    const int32_t historyLeft = layout.meters[3].right + 1 + 2 * gap;
    layout.history = {historyLeft, top, width - 1 - pad, bottom};
    if (width >= 160 && height >= 100) {
        layout.textScale = std::clamp(std::min(width / 320, height / 240), 1, 8);
        const int32_t line = (visuals::kGlyphHeight + 2) * layout.textScale;
        const Box& h = layout.history;
        layout.figures = {h.left + pad, h.top + pad, h.right, std::min(h.bottom, h.top + pad + 2 * line - 1)};
    }
    return layout;
}

int32_t RowOf(const Box& box, double value, double low, double high) {
    if (!(value >= low))
        return box.bottom + 1;
    const double fraction = std::min(1.0, (value - low) / (high - low));
    return box.bottom - int32_t(std::lround(fraction * (box.bottom - box.top)));
}

void Draw(uint32_t* pixels, int32_t width, int32_t height, const Readings& readings, const float* history,
          int32_t count, int32_t head, double target, uint32_t color) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    const Layout layout = MakeLayout(width, height);
    // The background at once (one clear is cheaper than a fill of the spans
    // between the meters row by row); the meters then fill their boxes whole.
    visuals::Fill(pixels, size_t(width) * size_t(height), kBackground);
    const double low = target - kBelowTarget, high = target + kAboveTarget;

    const double loudness[3] = {readings.momentary, readings.shortTerm, readings.integrated};
    for (int32_t i = 0; i < 3; i++) {
        const Box& box = layout.meters[i];
        if (box.Empty())
            continue;
        DrawBar(pixels, width, box, RowOf(box, loudness[i], low, high), RowOf(box, target, low, high), color,
                kOverTarget);
    }
    if (const Box& box = layout.meters[3]; !box.Empty()) {
        DrawBar(pixels, width, box, RowOf(box, readings.blockPeak, kPeakLow, kPeakHigh),
                RowOf(box, kPeakWarning, kPeakLow, kPeakHigh), color, kOverPeak);
        // The highest peak heard stays as a line.
        const int32_t held = RowOf(box, readings.truePeak, kPeakLow, kPeakHigh);
        if (held <= box.bottom)
            FillBox(pixels, width, {box.left, held, box.right, held},
                    readings.truePeak > kPeakWarning ? kOverPeak : kTargetLine);
    }

    // The history: the newest reading at the right edge, one column a block.
    const Box& h = layout.history;
    if (!h.Empty() && history != nullptr && count > 0) {
        float previous = NAN;
        const int32_t columns = std::min(count, h.right - h.left + 1);
        int32_t index = ((head - columns) % count + count) % count; // the oldest column's
        for (int32_t c = columns - 1; c >= 0; c--, index = index + 1 == count ? 0 : index + 1) {
            const double value = history[index];
            const int32_t x = h.right - c;
            if (!(value >= low)) {
                previous = NAN;
                continue;
            }
            const float row = HistoryRow(h, value, low, high);
            const float from = std::isnan(previous) ? row : previous;
            visuals::DrawColumnSpan(pixels, width, x, h.top, h.bottom, from, row, color);
            previous = row;
        }
    }

    // The target across the loudness meters and the history.
    const Box& first = layout.meters[0];
    if (!first.Empty()) {
        const int32_t row = RowOf(first, target, low, high);
        FillBox(pixels, width, {first.left, row, layout.meters[2].right, row}, kTargetLine);
        if (!h.Empty())
            FillBox(pixels, width, {h.left, row, h.right, row}, kTargetLine);
    }

    if (layout.textScale > 0) {
        const int32_t scale = layout.textScale;
        const int32_t line = (visuals::kGlyphHeight + 2) * scale;
        char text[2][48];
        char part[4][16];
        Figure(part[0], sizeof part[0], "M", readings.momentary);
        Figure(part[1], sizeof part[1], "S", readings.shortTerm);
        Figure(part[2], sizeof part[2], "I", readings.integrated);
        Figure(part[3], sizeof part[3], "TP", readings.truePeak);
        std::snprintf(text[0], sizeof text[0], "%s  %s", part[0], part[1]);
        std::snprintf(text[1], sizeof text[1], "%s  %s", part[2], part[3]);
        for (int32_t k = 0; k < 2; k++)
            visuals::DrawText(pixels, width, height, layout.figures.left, layout.figures.top + k * line,
                              text[k], scale, kLabel);
    }
}

} // namespace loudness
