#include "bars_view.h"

#include <algorithm>
#include <cmath>

#include "../common/canvas.h"

namespace spectrum {
namespace {

constexpr double kLowHz = 20.0, kHighHz = 20000.0;

// One row of bars: the bar's colour where the column is lit (lit: all ones),
// then the marks' pixels over it where a mark is (marks: the mark's colour
// there, else 0); without branches, so that several pixels go at once.
VISUALS_VECTOR_CLONES void DrawBarRow(uint32_t* __restrict__ out, int32_t width, uint32_t bar,
                                      const int32_t* __restrict__ lit) {
    for (int32_t x = 0; x < width; x++)
        out[x] = bar & uint32_t(lit[x]);
}
VISUALS_VECTOR_CLONES void DrawMarkedRow(uint32_t* __restrict__ out, int32_t width, uint32_t bar,
                                         const int32_t* __restrict__ lit, const int32_t* __restrict__ marks) {
    for (int32_t x = 0; x < width; x++)
        out[x] = (bar & uint32_t(lit[x])) | uint32_t(marks[x]);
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

size_t ScratchValues(int32_t width, int32_t height) {
    return 10 * size_t(std::max(width, 0)) + size_t(std::max(height, 0)) + 2;
}

void Draw(uint32_t* pixels, int32_t width, int32_t height, const Column* columns, const Meter* meters,
          float rangeDb, const uint32_t* gradient, uint32_t markColor, int32_t* scratch) {
    if (width <= 0 || height <= 0)
        return;
    const float range = rangeDb > 0 ? rangeDb : 1.0f;
    const size_t w = size_t(width);
    // Per run of neighbouring columns that look the same: its first column,
    // the bar's top row (height: no bar) and the mark's first row (height:
    // none). Per column, row by row: whether it is lit and the mark's pixel
    // there (0 where there is none).
    int32_t* runStart = scratch;
    int32_t* runTop = runStart + w + 1;
    int32_t* runMark = runTop + w;
    int32_t* lit = runMark + w;
    int32_t* markPixels = lit + w;
    int32_t* order = markPixels + w;         // 3 * width: the runs whose state changes, by row
    int32_t* starts = order + 3 * w;         // height + 2
    int32_t* runState = starts + height + 2; // width: 1 lit, 2 in its mark
    // lround() of a value known not to be negative, without the library's call.
    auto rowOf = [&](float db) {
        const float rows = std::clamp((db + range) / range, 0.0f, 1.0f) * float(height);
        const int32_t whole = int32_t(rows);
        return height - (whole + int32_t(rows - float(whole) >= 0.5f));
    };
    // A column shows the loudest of its bands: the least of their rows, as
    // the rows fall with the level. Neighbouring columns of one band share
    // the work.
    int32_t runs = 0;
    int32_t first = -1, last = -2, top = height, mark = height;
    for (int32_t x = 0; x < width; x++) {
        const Column& c = columns[x];
        if (c.first > c.last || c.gap) {
            top = height;
            mark = height;
            first = -1;
            last = -2;
        } else if (c.first != first || c.last != last) {
            first = c.first;
            last = c.last;
            float shown = -1e9f, peak = -1e9f;
            for (int32_t b = c.first; b <= c.last; b++) {
                shown = std::max(shown, meters[b].shown);
                peak = std::max(peak, meters[b].peak);
            }
            top = rowOf(shown);
            // The mark sits on the peak level, two rows tall, above an empty bar too.
            mark = peak > -range ? std::max(0, rowOf(peak) - 2) : height;
        }
        if (runs == 0 || top != runTop[runs - 1] || mark != runMark[runs - 1]) {
            runStart[runs] = x;
            runTop[runs] = top;
            runMark[runs] = mark;
            runs++;
        }
    }
    runStart[runs] = width;
    // A run's pixels change only on its bar's top row, its mark's first row
    // and the row after its mark: those rows, sorted by a count.
    std::fill(starts, starts + height + 2, 0);
    auto events = [&](int32_t run, auto&& each) {
        each(runTop[run]);
        each(runMark[run]);
        each(runMark[run] + 2);
    };
    for (int32_t r = 0; r < runs; r++)
        events(r, [&](int32_t row) {
            if (row < height)
                starts[row + 2]++;
        });
    for (int32_t y = 0; y < height; y++)
        starts[y + 2] += starts[y + 1];
    for (int32_t r = 0; r < runs; r++)
        events(r, [&](int32_t row) {
            if (row < height)
                order[starts[row + 1]++] = r;
        });
    // Now row y's changes are order[starts[y]] to order[starts[y + 1] - 1].
    std::fill(lit, lit + width, 0);
    std::fill(markPixels, markPixels + width, 0);
    std::fill(runState, runState + runs, 0);
    int32_t litCount = 0, markCount = 0;
    // Black rows in a row are cleared at once, when the first row with
    // something in it comes or at the end.
    int32_t black = 0;
    for (int32_t y = 0; y < height; y++) {
        for (int32_t i = starts[y]; i < starts[y + 1]; i++) {
            const int32_t r = order[i];
            const bool inMark = uint32_t(y - runMark[r]) < 2u;
            const bool isLit = y >= runTop[r] && !inMark;
            const int32_t state = int32_t(isLit) | (int32_t(inMark) << 1);
            if (state == runState[r])
                continue;
            const int32_t from = runStart[r], count = runStart[r + 1] - from;
            litCount += count * (int32_t(isLit) - (runState[r] & 1));
            markCount += count * (int32_t(inMark) - (runState[r] >> 1));
            runState[r] = state;
            std::fill(lit + from, lit + from + count, -int32_t(isLit));
            std::fill(markPixels + from, markPixels + from + count, inMark ? int32_t(markColor) : 0);
        }
        if (markCount == 0 && litCount == 0)
            continue;
        visuals::Fill(pixels + size_t(black) * w, size_t(y - black) * w, 0);
        black = y + 1;
        uint32_t* out = pixels + size_t(y) * w;
        if (markCount > 0)
            DrawMarkedRow(out, width, gradient[y], lit, markPixels);
        else
            DrawBarRow(out, width, gradient[y], lit);
    }
    visuals::Fill(pixels + size_t(black) * w, size_t(height - black) * w, 0);
}

} // namespace spectrum
