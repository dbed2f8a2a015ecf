#include "waterfall_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../common/canvas.h"
#include "../common/power_bins.h"

namespace spectrogram {
namespace {

constexpr double kLowHz = 20.0, kHighHz = 20000.0;

// Sixth-degree polynomial fits of the two maps (each component against t),
// within about one per cent of their published 256-step tables.
constexpr double kMagma[7][3] = {
    {-0.002136485053939582, -0.000749655052795221, -0.005386127855323933},
    {0.2516605407371642, 0.6775232436837668, 2.494026599312351},
    {8.353717279216625, -3.577719514958484, 0.3144679030132573},
    {-27.66873308576866, 14.26473078096533, -13.64921318813922},
    {52.17613981234068, -27.94360607168351, 12.94416944238394},
    {-50.76852536473588, 29.04658282127291, 4.23415299384598},
    {18.65570506591883, -11.48977351997711, -5.601961508734096},
};
constexpr double kViridis[7][3] = {
    {0.2777273272234177, 0.005407344544966578, 0.3340998053353061},
    {0.1050930431085774, 1.404613529898575, 1.384590162594685},
    {-0.3308618287255563, 0.214847559468213, 0.09509516302823659},
    {-4.634230498983486, -5.799100973351585, -19.33244095627987},
    {6.228269936347081, 14.17993336680509, 56.69055260068105},
    {4.776384997670288, -13.74514537774601, -65.35303263337234},
    {-5.435455855934631, 4.645852612178535, 26.3124352495832},
};

// The frequency at height `edge` rows up from the bottom of `height` rows.
double FrequencyAt(double edge, int32_t height) {
    return kLowHz * std::pow(kHighHz / kLowHz, edge / height);
}

} // namespace

uint32_t MapColor(ColorMap map, float t) {
    const double(*c)[3] = map == ColorMap::kMagma ? kMagma : kViridis;
    const double x = std::clamp(double(t), 0.0, 1.0);
    double rgb[3];
    for (int i = 0; i < 3; i++) {
        double v = 0;
        for (int p = 6; p >= 0; p--)
            v = v * x + c[p][i];
        rgb[i] = std::clamp(v, 0.0, 1.0) * 255.0;
    }
    return visuals::PixelOf({float(rgb[0]), float(rgb[1]), float(rgb[2])});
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
