// The flash guard's common path (no kind near its limit, so every picture is
// judged once) on 640 x 480 pictures like the built-in setup's, kept beside
// as a native window keeps them (`PassTo`), against one memcpy of the
// picture. "FlashGuardCells/640/480/SEQ": 0, a spectrogram that scrolls a
// column a picture through a 256-colour map (nearly every pixel changes);
// 1, a scope's trace on black (a few pixels change); 2, four cells as the
// built-in setup shows them: bars, a trace, a scrolling spectrogram and a
// stereo field of dots. The last argument: 1, the guard as it runs (AVX2
// lanes where the processor has them); 0, its portable lanes. "changed_pixels"
// is the share of the pixels that change per picture, so that the time can be
// read per changed pixel. Before each picture, and each copy of the
// baseline, the caches are filled with other bytes (not timed), as in a
// player, where the engine's threads write the picture and much else runs
// between two pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/aligned_buffer.h"
#include "bench/baseline.h"
#include "platform/graphics/FlashGuard.h"

namespace {

constexpr int32 kWidth = 640, kHeight = 480, kStride = kWidth * 4;
constexpr size_t kBytes = size_t(kStride) * kHeight;
constexpr int kPictures = 64;

uint32 Hash(uint32 a, uint32 b) {
    uint32 h = a * 0x9E3779B1u ^ b * 0x85EBCA6Bu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
}

// A spectrogram's map: dark blue through teal to pale yellow (no saturated red).
uint32 MapColour(int level) {
    const int r = level * 3 / 4, g = level, b = 96 + level / 4 - level * level / 1024;
    return uint32(r) << 16 | uint32(g) << 8 | uint32(b);
}

// The level of spectrogram column `t` at row `y` of `rows`: a few
// harmonics that drift, some noise; smooth enough never to flash.
int Level(int64 t, int32 y, int32 rows) {
    double f = double(rows - y) / rows;
    double v = 0.5 + 0.3 * std::sin(f * 20.0 + double(t) * 0.05) * std::exp(-f * 2.0);
    v += double(Hash(uint32(t), uint32(y)) % 8) / 255.0;
    return std::clamp(int(v * 160.0), 0, 255);
}

// Cell `sequence` of picture `k`, `w` x `h` at (`left`, `top`) of `words`.
void DrawCell(int sequence, int64 k, uint32* words, int32 left, int32 top, int32 w, int32 h) {
    for (int32 y = 0; y < h; y++) {
        uint32* row = words + size_t(top + y) * kWidth + size_t(left);
        for (int32 x = 0; x < w; x++) {
            uint32 colour = 0;
            switch (sequence) {
            case 0: // the spectrogram: column x shows the moment k + x
                colour = MapColour(Level(k + x, y, h));
                break;
            case 1: { // a trace
                const double wave = std::sin(double(x) * 0.05 + double(k) * 0.3) * 0.4 +
                                    std::sin(double(x) * 0.31 + double(k) * 0.7) * 0.05;
                const int32 at = int32((0.5 + wave) * h);
                colour = std::abs(y - at) <= 1 ? 0x40E040 : 0;
                break;
            }
            case 2: { // bars
                const int32 bar = x / 10;
                const int32 height =
                    int32(h * (0.2 + 0.6 * double(Hash(uint32(k / 2), uint32(bar)) % 64) / 64.0));
                colour = x % 10 < 8 && h - y < height ? MapColour(128 + (h - y) * 127 / h) : 0;
                break;
            }
            default: { // a stereo field: dots where a hash says, fewer far out
                const uint32 h2 = Hash(uint32(k), uint32(y * w + x));
                colour = h2 % 97 == 0 ? 0xC0C0FF : 0;
                break;
            }
            }
            row[x] = 0xFF000000u | colour;
        }
    }
}

// Writes more bytes than the caches hold, so that the next picture and the
// guard's record come from memory.
void FillCaches() {
    static AlignedBuffer other(size_t(40) << 20);
    static uint8 value = 0;
    std::memset(other.Data(), ++value, other.Size());
    benchmark::DoNotOptimize(other.Data());
}

std::vector<AlignedBuffer> DrawPictures(int sequence) {
    std::vector<AlignedBuffer> pictures;
    for (int k = 0; k < kPictures; k++) {
        AlignedBuffer picture(kBytes);
        auto* words = reinterpret_cast<uint32*>(picture.Data());
        if (sequence == 0) {
            DrawCell(0, k, words, 0, 0, kWidth, kHeight);
        } else if (sequence == 1) {
            DrawCell(1, k, words, 0, 0, kWidth, kHeight);
        } else {
            const int32 w = kWidth / 2, h = kHeight / 2;
            DrawCell(2, k, words, 0, 0, w, h);
            DrawCell(1, k, words, w, 0, w, h);
            DrawCell(0, k, words, 0, h, w, h);
            DrawCell(3, k, words, w, h, w, h);
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// The sequence's pictures, drawn once for all the figures that show them.
const std::vector<AlignedBuffer>& Pictures(int sequence) {
    static std::vector<AlignedBuffer> drawn[3];
    std::vector<AlignedBuffer>& pictures = drawn[sequence];
    if (pictures.empty())
        pictures = DrawPictures(sequence);
    return pictures;
}

// The pictures forth and back, so that the scroll never jumps.
size_t Order(int64 turn) {
    const int64 at = turn % (2 * kPictures - 2);
    return size_t(at < kPictures ? at : 2 * kPictures - 2 - at);
}

double ChangedShare(const std::vector<AlignedBuffer>& pictures) {
    int64 changed = 0;
    for (size_t k = 0; k + 1 < pictures.size(); k++) {
        const auto* a = reinterpret_cast<const uint32*>(pictures[k].Data());
        const auto* b = reinterpret_cast<const uint32*>(pictures[k + 1].Data());
        for (size_t i = 0; i < size_t(kWidth) * kHeight; i++)
            changed += a[i] != b[i];
    }
    return double(changed) / double(pictures.size() - 1) / double(kWidth * kHeight);
}

void FlashGuardCells(benchmark::State& state) {
    const std::vector<AlignedBuffer>& pictures = Pictures(int(state.range(2)));
    AlignedBuffer shown(kBytes);
    FlashGuard guard;
    guard.UseWideLanes(state.range(3) != 0);
    int64 turn = 0, damped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillCaches();
        state.ResumeTiming();
        damped += guard.PassTo(pictures[Order(turn)].Data(), kStride, shown.Data(), kStride, kWidth, kHeight,
                               double(turn) / 43.0);
        turn++;
        benchmark::DoNotOptimize(shown.Data());
        benchmark::ClobberMemory();
    }
    state.counters["damped"] = benchmark::Counter(double(damped) / double(state.iterations()));
    state.counters["changed_pixels"] = benchmark::Counter(ChangedShare(pictures));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void MemcpyCells(benchmark::State& state) {
    const std::vector<AlignedBuffer>& pictures = Pictures(int(state.range(2)));
    AlignedBuffer target(kBytes);
    int64 turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillCaches();
        state.ResumeTiming();
        std::memcpy(target.Data(), pictures[Order(turn++)].Data(), kBytes);
        benchmark::DoNotOptimize(target.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

} // namespace

BENCHMARK(FlashGuardCells)->ArgsProduct({{kWidth}, {kHeight}, {0, 1, 2}, {1, 0}});
BENCHMARK(MemcpyCells)->ArgsProduct({{kWidth}, {kHeight}, {0, 1, 2}, {1, 0}});
VX_BENCH_BASELINE(FlashGuardCells, MemcpyCells);
