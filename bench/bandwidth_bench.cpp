// The machine's memory bandwidth, measured in the same run as the figures
// that move pictures, so that their times can be read against it: one memcpy
// between page-aligned buffers of a 640 x 480, a 1920 x 1080 and a
// 3840 x 2160 picture in 32 bits. "bytes_per_second" counts the bytes copied
// (each read once and written once). A reference, not a ratio: no baseline.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/aligned_buffer.h"

namespace {

void MemoryBandwidth(benchmark::State& state) {
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 4;
    AlignedBuffer from(bytes), to(bytes);
    std::memset(from.Data(), 1, bytes);
    std::memset(to.Data(), 2, bytes);
    for (auto _ : state) {
        std::memcpy(to.Data(), from.Data(), bytes);
        benchmark::DoNotOptimize(to.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

} // namespace

BENCHMARK(MemoryBandwidth)->Args({640, 480})->Args({1920, 1080})->Args({3840, 2160});
