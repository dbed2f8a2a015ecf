#include "platform/backends/sdl/ScreenScaler.h"

#include <algorithm>
#include <cmath>

void ScreenScaler::MakeAxis(int32 from, int32 to, Axis& axis) {
    axis.first.assign(size_t(to) + 1, 0);
    axis.taps.clear();
    // Target pixel i covers source [i * from / to, (i + 1) * from / to), in
    // units of 1 / to of a source pixel so that every bound is a whole number.
    for (int32 i = 0; i < to; i++) {
        axis.first[size_t(i)] = int32(axis.taps.size());
        const int64 begin = int64(i) * from, end = int64(i + 1) * from;
        uint32 given = 0;
        for (int64 j = begin / to; j * to < end && j < from; j++) {
            const int64 overlap = std::min(end, (j + 1) * to) - std::max(begin, j * to);
            auto weight = uint32((overlap * 65536 + from / 2) / from);
            axis.taps.push_back({int32(j), weight});
            given += weight;
        }
        // Rounding leftovers go to the largest tap, so that a flat colour stays exact.
        auto largest = std::max_element(axis.taps.begin() + axis.first[size_t(i)], axis.taps.end(),
                                        [](const Tap& a, const Tap& b) { return a.weight < b.weight; });
        largest->weight += 65536 - given;
    }
    axis.first[size_t(to)] = int32(axis.taps.size());
}

void ScreenScaler::Prepare(int32 srcWidth, int32 srcHeight, int32 dstWidth, int32 dstHeight) {
    if (srcWidth == fSrcWidth && srcHeight == fSrcHeight && dstWidth == fDstWidth && dstHeight == fDstHeight)
        return;
    fSrcWidth = srcWidth;
    fSrcHeight = srcHeight;
    fDstWidth = dstWidth;
    fDstHeight = dstHeight;
    MakeAxis(srcWidth, dstWidth, fX);
    MakeAxis(srcHeight, dstHeight, fY);
    fRows.assign(size_t(dstWidth) * 3, 0);
}

void ScreenScaler::Scale(const uint32* src, int32 srcStride, uint32* dst, int32 dstStride) {
    for (int32 y = 0; y < fDstHeight; y++) {
        std::fill(fRows.begin(), fRows.end(), 0u);
        for (int32 t = fY.first[size_t(y)]; t < fY.first[size_t(y) + 1]; t++) {
            const Tap& row = fY.taps[size_t(t)];
            const uint32* line = src + int64(row.source) * srcStride;
            for (int32 x = 0; x < fDstWidth; x++) {
                // Horizontal sums in 16.16 for one source row (at most 255 << 16).
                uint32 r = 0, g = 0, b = 0;
                for (int32 k = fX.first[size_t(x)]; k < fX.first[size_t(x) + 1]; k++) {
                    const Tap& column = fX.taps[size_t(k)];
                    const uint32 pixel = line[column.source];
                    r += ((pixel >> 16) & 0xff) * column.weight;
                    g += ((pixel >> 8) & 0xff) * column.weight;
                    b += (pixel & 0xff) * column.weight;
                }
                // Down to 8.8 before the vertical weight, so that the sums stay in 32 bits.
                uint32* sums = &fRows[size_t(x) * 3];
                sums[0] += uint32(uint64((r + 128) >> 8) * row.weight >> 8);
                sums[1] += uint32(uint64((g + 128) >> 8) * row.weight >> 8);
                sums[2] += uint32(uint64((b + 128) >> 8) * row.weight >> 8);
            }
        }
        uint32* out = dst + int64(y) * dstStride;
        for (int32 x = 0; x < fDstWidth; x++) {
            const uint32* sums = &fRows[size_t(x) * 3];
            auto channel = [](uint32 sum) { return std::min<uint32>((sum + 32768) >> 16, 255); };
            out[x] = (channel(sums[0]) << 16) | (channel(sums[1]) << 8) | channel(sums[2]);
        }
    }
}
