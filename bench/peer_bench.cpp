// Against the peer: libvisual 0.4's scope actor ("lv_scope", its audio
// analysis included) draws one block into an RGB32 picture, against our whole
// frame with bivane alone in cell 0 of one split, at the same size: a
// 640 x 480 window, and a 1920 x 1080 screen with the engine full screen.
// Both are fed the same 1024-frame blocks, a loud one and a quiet one in turn.
//
// "PeerScope/WIDTH/HEIGHT" is the baseline of "EngineScope/WIDTH/HEIGHT": the
// peer as it runs for its users, its sample pool kept at the size real-time
// play gives it (see lv_scope.h). "PeerScopeGrowingPool" is the old baseline,
// the peer fed back to back with one pool that grows to thousands of blocks,
// which times it about twice as slow as it runs; kept beside it for
// comparison with earlier figures.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/baseline.h"
#include "bench/blocks.h"
#include "bench/engine_session.h"
#include "bench/lv_scope.h"

namespace {

constexpr int32 kFrames = 1024;

const std::vector<int16>& NextBlock(size_t& next) {
    static const std::vector<int16> blocks[] = {Block(kFrames, 1, 30000), Block(kFrames, 2, 3000)};
    return blocks[next++ % 2];
}

void RunPeerScope(benchmark::State& state, int blocksPerPool) {
    LvScope scope(int(state.range(0)), int(state.range(1)), blocksPerPool);
    if (!scope.Valid()) {
        state.SkipWithError(scope.Error().c_str());
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<int16>& block = NextBlock(next);
        benchmark::DoNotOptimize(scope.Draw(block.data(), block.size()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void PeerScope(benchmark::State& state) {
    RunPeerScope(state, kRealTimePoolBlocks);
}

void PeerScopeGrowingPool(benchmark::State& state) {
    RunPeerScope(state, 0);
}

void EngineScope(benchmark::State& state) {
    const int32 width = int32(state.range(0)), height = int32(state.range(1));
    // The window is 640 x 480; at any other size the engine fills the screen.
    const bool fullScreen = width != 640 || height != 480;
    EngineSession::Setup setup{32, 0, EngineSession::Cells::kOneScope};
    setup.width = fullScreen ? width : 1024;
    setup.height = fullScreen ? height : 768;
    setup.fullScreen = fullScreen;
    std::string error;
    EngineSession* session = EngineSession::Get(&error);
    if (!session || !session->Prepare(setup, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<int16>& block = NextBlock(next);
        if (session->Filter(block.data(), int32(block.size())) != 0) {
            state.SkipWithError("the engine refused a block");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

} // namespace

BENCHMARK(PeerScope)->Args({640, 480})->Args({1920, 1080});
BENCHMARK(PeerScopeGrowingPool)->Args({640, 480})->Args({1920, 1080});
// Real time: the frame is drawn on the render threads.
BENCHMARK(EngineScope)->Args({640, 480})->Args({1920, 1080})->UseRealTime();
VX_BENCH_BASELINE(EngineScope, PeerScope);
static const BaselineFor engineAgainstGrowingPool("EngineScope", "PeerScopeGrowingPool");
