#include "waterfall_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../common/canvas.h"
#include "../common/power_bins.h"
#include "colour_map_tables.h"

namespace spectrogram {
namespace {

constexpr double kLowHz = 20.0, kHighHz = 20000.0;

// The frequency at height `edge` rows up from the bottom of `height` rows.
double FrequencyAt(double edge, int32_t height) {
    return kLowHz * std::pow(kHighHz / kLowHz, edge / height);
}

} // namespace

uint32_t MapColor(ColorMap map, float t) {
    const uint32_t* table = map == ColorMap::kMagma ? kMagmaTable : kViridisTable;
    const float x = std::clamp(t, 0.0f, 1.0f);
    return table[int32_t(x * 255.0f + 0.5f)];
}

std::vector<uint32_t> MakeMapTable(ColorMap map) {
    std::vector<uint32_t> table(256);
    for (int i = 0; i < 256; i++)
        table[size_t(i)] = MapColor(map, float(i) / 255.0f);
    return table;
}

std::vector<RowBins> MakeRows(int32_t height, int32_t bins, float binHz) {
    std::vector<RowBins> rows(size_t(std::max(height, 0)));
    for (int32_t row = 0; row < height; row++) {
        const int32_t up = height - 1 - row; // rows from the bottom
        const double low = FrequencyAt(up, height) / binHz, high = FrequencyAt(up + 1, height) / binHz;
        const int32_t first = std::max<int32_t>(1, int32_t(std::ceil(low)));
        const int32_t last = std::min<int32_t>(bins - 1, int32_t(std::ceil(high)) - 1);
        if (first <= last) {
            rows[size_t(row)] = {first, last, 0.0f};
        } else {
            const double centre = std::sqrt(low * high);
            const int32_t lower = std::clamp<int32_t>(int32_t(std::floor(centre)), 0, bins - 2);
            rows[size_t(row)] = {lower, lower - 1, float(std::clamp(centre - lower, 0.0, 1.0))};
        }
    }
    return rows;
}

void ColumnLevels(const RowBins* rows, int32_t height, const float* power, float topDb, float rangeDb,
                  uint8_t* column) {
    const double reference = 0.5 * double(visuals::kFullScale) * visuals::kFullScale;
    const float range = rangeDb > 0 ? rangeDb : 1.0f;
    for (int32_t row = 0; row < height; row++) {
        const RowBins& r = rows[row];
        float value = 0;
        if (r.last >= r.first) {
            for (int32_t k = r.first; k <= r.last; k++)
                value = std::max(value, power[k]);
        } else {
            value = power[r.first] + (power[r.first + 1] - power[r.first]) * r.fraction;
        }
        const float db = value > 0 ? float(10.0 * std::log10(value / reference)) : -1000.0f;
        const float t = std::clamp((db - (topDb - range)) / range, 0.0f, 1.0f);
        column[row] = uint8_t(std::lround(t * 255.0f));
    }
}

int32_t PushColumn(uint8_t* levels, uint32_t* pixels, int32_t width, int32_t height, int32_t head,
                   const uint8_t* column, const uint32_t* table) {
    if (width <= 0 || height <= 0)
        return 0;
    const int32_t next = head + 1 >= width ? 0 : head + 1;
    for (int32_t row = 0; row < height; row++) {
        const size_t at = size_t(row) * size_t(width) + size_t(next);
        levels[at] = column[row];
        pixels[at] = table[column[row]];
    }
    return next;
}

void Recolor(const uint8_t* levels, uint32_t* pixels, size_t count, const uint32_t* table) {
    for (size_t i = 0; i < count; i++)
        pixels[i] = table[levels[i]];
}

void Draw(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* history, int32_t head) {
    if (width <= 0 || height <= 0)
        return;
    // The oldest column, just after the head, comes first.
    const int32_t oldest = head + 1 >= width ? 0 : head + 1;
    const size_t tail = size_t(width - oldest);
    for (int32_t row = 0; row < height; row++) {
        const uint32_t* in = history + size_t(row) * size_t(width);
        uint32_t* out = pixels + size_t(row) * size_t(width);
        std::memcpy(out, in + oldest, tail * 4);
        std::memcpy(out + tail, in, size_t(oldest) * 4);
    }
}

} // namespace spectrogram
