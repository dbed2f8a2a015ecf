// The spectrum transform of one block (both channels, from interleaved
// samples to the transformed working arrays) against two baselines:
//   TransformArithmetic  the floor: the network's own arithmetic, N log2 N
//                        fused multiply-adds per channel (N/2 butterflies of
//                        two each, in log2 N stages), run at the processor's
//                        peak (8-wide AVX2 FMAs, independent chains), with
//                        nothing loaded or stored; the count is printed as
//                        the "fmas" counter;
//   FftwTransform        the peer: FFTW's real-input transform of each
//                        channel, the samples converted to float, a plan
//                        measured beforehand.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <immintrin.h>

#include <bit>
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

// Eight chains of eight lanes: enough independent FMAs in flight to hide
// their latency. Answers a sum so that none of them can be left out.
[[gnu::target("avx2,fma")]] float RunFmas(int64_t fmas) {
    __m256 chains[8];
    for (int i = 0; i < 8; ++i)
        chains[i] = _mm256_set1_ps(float(i));
    const __m256 weight = _mm256_set1_ps(0.999f), addend = _mm256_set1_ps(0.001f);
    for (int64_t done = 0; done < fmas; done += 64) {
        for (__m256& chain : chains) {
            chain = _mm256_fmadd_ps(chain, weight, addend);
            // Kept in its register and unknown to the compiler, so that no
            // step is folded away or hoisted out of the benchmark's loop.
            asm volatile("" : "+x"(chain));
        }
    }
    __m256 sum = chains[0];
    for (int i = 1; i < 8; ++i)
        sum = _mm256_add_ps(sum, chains[i]);
    float lanes[8];
    _mm256_storeu_ps(lanes, sum);
    return lanes[0] + lanes[7];
}

void TransformArithmetic(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        state.SkipWithError("the processor has no AVX2 and FMA");
        return;
    }
    const int64_t pairs = state.range(0);
    const int64_t fmas = 2 * pairs * std::countr_zero(uint64_t(pairs));
    for (auto _ : state)
        benchmark::DoNotOptimize(RunFmas(fmas));
    state.counters["fmas"] = double(fmas);
    state.SetItemsProcessed(state.iterations() * pairs);
}

} // namespace

BENCHMARK(TransformArithmetic)->RangeMultiplier(4)->Range(64, 16384);
BENCHMARK(Transform)->RangeMultiplier(4)->Range(64, 16384);
BENCHMARK(FftwTransform)->RangeMultiplier(4)->Range(64, 16384);
VX_BENCH_BASELINE(Transform, TransformArithmetic);
static const BaselineFor transformAgainstFftw("Transform", "FftwTransform");
