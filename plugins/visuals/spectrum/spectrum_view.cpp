#include "spectrum_view.h"

#include <algorithm>
#include <cmath>

#include "../common/canvas.h"

namespace spectrum {
namespace {

constexpr double kLowHz = 20.0, kHighHz = 20000.0;

// One row, without branches so that the compiler draws several pixels at once:
// the bar's colour where the bar reaches the row, the mark's on its two rows.
VISUALS_VECTOR_CLONES void DrawRow(uint32_t* __restrict__ out, int32_t width, int32_t y,
                                   const int32_t* __restrict__ tops, const int32_t* __restrict__ marks,
                                   uint32_t bar, uint32_t markColor) {
    for (int32_t x = 0; x < width; x++) {
        const uint32_t lit = uint32_t(-int32_t(y >= tops[x]));
        const uint32_t mark = uint32_t(-int32_t(uint32_t(y - marks[x]) < 2u));
        out[x] = (bar & lit & ~mark) | (markColor & mark);
    }
}

double AxisPosition(double hz, int32_t width) {
    return std::log(hz / kLowHz) / std::log(kHighHz / kLowHz) * width;
}

} // namespace

void UpdateMeters(const float* levels, size_t count, float smoothing, float fallDb, float floorDb,
                  Meter* meters) {
    const float keep = std::clamp(smoothing, 0.0f, 0.95f);
    for (size_t i = 0; i < count; i++) {
        Meter& m = meters[i];
        const float level = std::max(levels[i], floorDb);
        m.shown = level >= m.shown ? level : std::max(level, m.shown * keep + level * (1.0f - keep));
        m.shown = std::max(m.shown, floorDb);
        if (m.shown >= m.peak) {
            m.peak = m.shown;
            m.hold = kPeakHoldBlocks;
        } else if (m.hold > 0) {
            m.hold--;
        } else {
            m.peak = std::max(m.peak - fallDb, m.shown);
        }
        m.peak = std::max(m.peak, floorDb);
    }
}

std::vector<Column> MakeColumns(const std::vector<Band>& bands, int32_t width) {
    std::vector<Column> columns(size_t(std::max(width, 0)), Column{0, -1, false});
    const int32_t count = int32_t(bands.size());
    std::vector<double> left(static_cast<size_t>(count)), right(static_cast<size_t>(count));
    for (int32_t b = 0; b < count; b++) {
        left[size_t(b)] = AxisPosition(bands[size_t(b)].low, width);
        right[size_t(b)] = AxisPosition(bands[size_t(b)].high, width);
    }
    for (int32_t x = 0; x < width; x++) {
        Column& c = columns[size_t(x)];
        const double centre = x + 0.5;
        // A band a column wide or more owns the columns whose centres it holds;
        // narrower ones share the columns they touch.
        for (int32_t b = 0; b < count; b++) {
            const bool wide = right[size_t(b)] - left[size_t(b)] >= 1.0;
            const bool shown = wide ? left[size_t(b)] <= centre && centre < right[size_t(b)]
                                    : left[size_t(b)] < x + 1 && right[size_t(b)] > x;
            if (!shown)
                continue;
            if (c.first > c.last)
                c.first = b;
            c.last = b;
        }
    }
    // The last column of a band three or more columns wide is a dark gap
    // before the next band's bar.
    for (int32_t x = 0; x + 1 < width; x++) {
        Column& c = columns[size_t(x)];
        const Column& next = columns[size_t(x + 1)];
        if (c.first == c.last && next.first != c.first &&
            right[size_t(c.first)] - left[size_t(c.first)] >= 3.0)
            c.gap = true;
    }
    return columns;
}

uint32_t GradientColor(int32_t row, int32_t height) {
    const float t = height > 1 ? 1.0f - float(row) / float(height - 1) : 0.0f; // 0 bottom, 1 top
    // Green to yellow over the lower 60 %, yellow to red above.
    if (t < 0.6f)
        return visuals::PixelOf({40.0f + 215.0f * (t / 0.6f), 220.0f, 60.0f * (1.0f - t / 0.6f)});
    const float u = (t - 0.6f) / 0.4f;
    return visuals::PixelOf({255.0f, 220.0f * (1.0f - u), 0.0f});
}

std::vector<uint32_t> MakeGradient(int32_t height) {
    std::vector<uint32_t> colors(size_t(std::max(height, 0)));
    for (int32_t row = 0; row < height; row++)
        colors[size_t(row)] = GradientColor(row, height);
    return colors;
}

void Draw(uint32_t* pixels, int32_t width, int32_t height, const Column* columns, const Meter* meters,
          float rangeDb, const uint32_t* gradient, uint32_t markColor, int32_t* rows) {
    if (width <= 0 || height <= 0)
        return;
    const float range = rangeDb > 0 ? rangeDb : 1.0f;
    // Per column: the bar's top row (height: no bar) and the mark's row.
    int32_t* tops = rows;
    int32_t* marks = rows + width;
    auto rowOf = [&](float db) {
        const float fraction = std::clamp((db + range) / range, 0.0f, 1.0f);
        return height - int32_t(std::lround(fraction * float(height)));
    };
    for (int32_t x = 0; x < width; x++) {
        const Column& c = columns[x];
        if (c.first > c.last || c.gap) {
            tops[x] = height;
            marks[x] = height;
            continue;
        }
        float shown = -1e9f, peak = -1e9f;
        for (int32_t b = c.first; b <= c.last; b++) {
            shown = std::max(shown, meters[b].shown);
            peak = std::max(peak, meters[b].peak);
        }
        tops[x] = rowOf(shown);
        // The mark sits on the peak level, two rows tall, above an empty bar too.
        marks[x] = peak > -range ? std::max(0, rowOf(peak) - 2) : height;
    }
    for (int32_t y = 0; y < height; y++)
        DrawRow(pixels + size_t(y) * size_t(width), width, y, tops, marks, gradient[y], markColor);
}

} // namespace spectrum
