// The spectrum transform of one block (both channels, from interleaved
// samples to the transformed working arrays) against FFTW doing the same:
// the samples converted to float and a real-input transform of each channel,
// with a plan measured beforehand.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>
#include <vector>

#include "bench/baseline.h"
#include "engine/frame_transform.h"

namespace {

std::vector<int16> NoiseBlock(int32 pairs) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<int16> block(2 * static_cast<size_t>(pairs));
    for (int16& s : block)
        s = static_cast<int16>(value(rng));
    return block;
}

void Transform(benchmark::State& state) {
    const int32 pairs = static_cast<int32>(state.range(0));
    const std::vector<int16> block = NoiseBlock(pairs);
    std::vector<float> left(pairs), right(pairs);
    PrepareSpectrumTransform();
    for (auto _ : state) {
        TransformSpectrum(block.data(), 2 * pairs, left.data(), right.data());
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pairs);
}

void FftwTransform(benchmark::State& state) {
    const int32 pairs = static_cast<int32>(state.range(0));
    const std::vector<int16> block = NoiseBlock(pairs);
    // Both channels in one array, one after the other, transformed by one plan.
    float* in = fftwf_alloc_real(2 * pairs);
    fftwf_complex* out = fftwf_alloc_complex(2 * (pairs / 2 + 1));
    const int size = pairs;
    fftwf_plan plan = fftwf_plan_many_dft_r2c(1, &size, 2, in, nullptr, 1, pairs, out, nullptr, 1,
                                              pairs / 2 + 1, FFTW_MEASURE);
    for (auto _ : state) {
        for (int32 i = 0; i < pairs; ++i) {
            in[i] = block[2 * i] / 32767.0f;
            in[pairs + i] = block[2 * i + 1] / 32767.0f;
        }
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pairs);
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}

} // namespace

BENCHMARK(Transform)->RangeMultiplier(4)->Range(64, 16384);
BENCHMARK(FftwTransform)->RangeMultiplier(4)->Range(64, 16384);
VX_BENCH_BASELINE(Transform, FftwTransform);
