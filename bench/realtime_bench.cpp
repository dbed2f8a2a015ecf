// Real-time CPU: what playing costs the machine. The engine is fed 43 blocks
// of 1024 frames a second, as a player at 44.1 kHz does, for 10 s (1 s in a
// short pass), with bivane alone in one 640 x 480 cell; the figure is the CPU
// time the whole process used meanwhile (user and system, from getrusage),
// window server and render threads included.
//
// Baselines, each at the same pace:
//   RealTimeForkJoin  the floor of the hand-off: a raw-futex fork and join
//                     (bench/futex_frames.h) of only the threads that draw,
//                     here the one cell's thread, doing nothing else;
//   RealTimePeer      the peer, libvisual's lv_scope, drawing the same blocks
//                     into a 640 x 480 picture, its sample pool at the size
//                     real-time play keeps it;
//   RealTimeFlatWake65  the old baseline: a flat fork and join of all 65
//                     threads, which the engine no longer wakes with one cell.
// All are reported as CPU seconds per run ("manual time"), so the ratio reads
// "playing costs N times the bare fork and join" (or the peer).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <vector>

#include "bench/baseline.h"
#include "bench/blocks.h"
#include "bench/engine_session.h"
#include "bench/futex_frames.h"
#include "bench/lv_scope.h"
#include "bench/pace_clock.h"
#include "bench/short_mode.h"

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Calls `frame` `rate` times a second for the run's length, each call at its
// own tick of the monotonic clock; answers the CPU time the process used.
template <class Frame> double PlayAtPace(int64_t rate, Frame&& frame) {
    const int64_t seconds = bench_short() ? 1 : 10;
    const int64_t period = 1000000000 / rate;
    timespec tick{};
    clock_gettime(CLOCK_MONOTONIC, &tick);
    const double before = ProcessCpuSeconds();
    for (int64_t i = 0; i < rate * seconds; i++) {
        if (!frame())
            return -1;
        sleep_until_next_tick(tick, period);
    }
    return ProcessCpuSeconds() - before;
}

void RealTimeEngine(benchmark::State& state) {
    std::string error;
    EngineSession* session = EngineSession::Get(&error);
    if (!session || !session->Prepare(EngineSession::Setup{32, 0, EngineSession::Cells::kOneScope}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<int16> blocks[] = {Block(1024, 1, 30000), Block(1024, 2, 3000)};
    size_t next = 0;
    for (auto _ : state) {
        const double cpu = PlayAtPace(state.range(0), [&] {
            const std::vector<int16>& block = blocks[next++ % 2];
            return session->Filter(block.data(), int32(block.size())) == 0;
        });
        if (cpu < 0) {
            state.SkipWithError("the engine refused a block");
            return;
        }
        state.SetIterationTime(cpu);
    }
}

void PlayForkJoin(benchmark::State& state, int32 threads) {
    FutexFrames frames(threads);
    for (auto _ : state) {
        state.SetIterationTime(PlayAtPace(state.range(0), [&] {
            frames.Frame();
            return true;
        }));
    }
}

void RealTimeForkJoin(benchmark::State& state) {
    PlayForkJoin(state, 1);
}

void RealTimeFlatWake65(benchmark::State& state) {
    PlayForkJoin(state, 65);
}

void RealTimePeer(benchmark::State& state) {
    LvScope scope(640, 480, kRealTimePoolBlocks);
    if (!scope.Valid()) {
        state.SkipWithError(scope.Error().c_str());
        return;
    }
    const std::vector<int16> blocks[] = {Block(1024, 1, 30000), Block(1024, 2, 3000)};
    size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(PlayAtPace(state.range(0), [&] {
            const std::vector<int16>& block = blocks[next++ % 2];
            benchmark::DoNotOptimize(scope.Draw(block.data(), block.size()));
            return true;
        }));
    }
}

} // namespace

BENCHMARK(RealTimeEngine)->Arg(43)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RealTimeForkJoin)->Arg(43)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RealTimePeer)->Arg(43)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RealTimeFlatWake65)->Arg(43)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
VX_BENCH_BASELINE(RealTimeEngine, RealTimeForkJoin);
static const BaselineFor realTimeAgainstPeer("RealTimeEngine", "RealTimePeer");
static const BaselineFor realTimeAgainstFlatWake("RealTimeEngine", "RealTimeFlatWake65");
