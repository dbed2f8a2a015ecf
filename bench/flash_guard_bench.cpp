// The flash guard on a 1920 x 1080 XRGB picture, one picture per turn at 60
// a second, against one memcpy of the same bytes. "FlashGuard/1920/1080/SEQ":
// 0, a still picture shown again; 1, a slowly changing one (an eighth of the
// rows, bars that move a little); 2, a strobe (the whole picture one grey,
// black and white in turn every other picture, as flarion does), damped
// after its first flashes; 3, a noisy strobe (every pixel its own colour,
// brighter and darker in turn), damped too. "Memcpy/1920/1080/SEQ" copies the
// picture once; the copy of the sequence's next picture into the guarded
// buffer is not timed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/aligned_buffer.h"
#include "bench/baseline.h"
#include "platform/graphics/FlashGuard.h"

namespace {

constexpr int32 kWidth = 1920, kHeight = 1080, kStride = kWidth * 4;
constexpr size_t kBytes = size_t(kStride) * kHeight;

uint32 Texture(int32 x, int32 y) {
    return uint32(x * 3 + y) << 16 | uint32(x ^ y) << 8 | uint32(y * 5 + x / 7);
}

// The sequence's pictures, repeated.
std::vector<AlignedBuffer> Pictures(int sequence) {
    std::vector<AlignedBuffer> pictures;
    const int count = sequence == 1 ? 16 : 2;
    for (int k = 0; k < count; k++) {
        AlignedBuffer picture(kBytes);
        auto* words = reinterpret_cast<uint32*>(picture.Data());
        for (int32 y = 0; y < kHeight; y++) {
            for (int32 x = 0; x < kWidth; x++) {
                uint32 word = Texture(x, y) & 0x00FFFFFF;
                if (sequence == 1 && y < kHeight / 8)
                    word = (x + k * 4) % 64 < 40 ? 0x2080E0 : 0x101010;
                if (sequence == 2)
                    word = k == 0 ? 0x000000 : 0xFFFFFF;
                if (sequence == 3)
                    word = k == 0 ? (word >> 2) & 0x3F3F3F : word | 0xC0C0C0;
                words[size_t(y) * kWidth + size_t(x)] = 0xFF000000u | word;
            }
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

void FlashGuardFigure(benchmark::State& state) {
    const int sequence = int(state.range(2));
    const std::vector<AlignedBuffer> pictures = Pictures(sequence);
    AlignedBuffer shown(kBytes);
    FlashGuard guard;
    int64 turn = 0, damped = 0;
    // Past the strobes' sixth transition (a picture of each kind every other
    // one), so that they are being damped when timed.
    for (int k = 0; k < 20; k++, turn++) {
        std::memcpy(shown.Data(), pictures[size_t(turn / 2) % pictures.size()].Data(), kBytes);
        guard.Pass(shown.Data(), kWidth, kHeight, kStride, double(turn) / 60.0);
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(shown.Data(), pictures[size_t(turn / 2) % pictures.size()].Data(), kBytes);
        state.ResumeTiming();
        damped += guard.Pass(shown.Data(), kWidth, kHeight, kStride, double(turn) / 60.0);
        turn++;
        benchmark::DoNotOptimize(shown.Data());
        benchmark::ClobberMemory();
    }
    state.counters["damped"] = benchmark::Counter(double(damped) / double(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void Memcpy(benchmark::State& state) {
    const std::vector<AlignedBuffer> pictures = Pictures(int(state.range(2)));
    AlignedBuffer target(kBytes);
    for (auto _ : state) {
        std::memcpy(target.Data(), pictures[0].Data(), kBytes);
        benchmark::DoNotOptimize(target.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

} // namespace

BENCHMARK(FlashGuardFigure)->Name("FlashGuard")->ArgsProduct({{kWidth}, {kHeight}, {0, 1, 2, 3}});
BENCHMARK(Memcpy)->ArgsProduct({{kWidth}, {kHeight}, {0, 1, 2, 3}});
VX_BENCH_BASELINE(FlashGuard, Memcpy);
