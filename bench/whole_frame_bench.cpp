// A whole frame: one block through the real engine's filter entry, with
// bivane and flarion in the cells (see engine_session.h), the retrace clock
// off, on a headless 1024 x 768 screen. "WholeFrame/DEPTH/MODE/FRAMES" is one
// block of FRAMES stereo frames (2 x FRAMES values) at a screen depth of DEPTH
// bits in split MODE: the transform, the hand-off to the 65 render threads,
// the plug-ins' drawing and the copy to the frame buffer, back to back as a
// player that feeds blocks as fast as it can.
//
// Its baseline "FrameFloor/DEPTH/MODE/FRAMES" is the work no frame can do
// without, done on the calling thread alone: the same block's transform and
// spectrum frame, one memset of the engine's 640 x 480 picture at that depth
// (what the plug-ins' clears and fills amount to) and one memcpy of it (the
// copy to the screen). It grows with the block and the depth as the frame
// does, so the ratio reads as "a frame costs N times its indispensable work":
// what the 65 render threads, the plug-ins' own work and the clipped copy add.
// The split changes only how the picture is cut, so the floor ignores it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/aligned_buffer.h"
#include "bench/baseline.h"
#include "bench/blocks.h"
#include "bench/engine_session.h"
#include "engine/frame_transform.h"

namespace {

constexpr size_t kPicturePixels = 640 * 480;

void WholeFrame(benchmark::State& state) {
    const int32 depth = int32(state.range(0));
    const mini_screen mode = mini_screen(state.range(1));
    const int32 frames = int32(state.range(2));
    std::string error;
    EngineSession* session = EngineSession::Get(&error);
    if (!session || !session->Prepare(depth, mode, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A loud block and a quiet one in turn, so that flarion's strobe flashes.
    const std::vector<int16> blocks[] = {Block(frames, 1, 30000), Block(frames, 2, 3000)};
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<int16>& block = blocks[next++ % 2];
        if (session->Filter(block.data(), int32(block.size())) != 0) {
            state.SkipWithError("the engine refused a block");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

void FrameFloor(benchmark::State& state) {
    const size_t bytes = kPicturePixels * size_t(state.range(0) / 8);
    const int32 frames = int32(state.range(2));
    const std::vector<int16> blocks[] = {Block(frames, 1, 30000), Block(frames, 2, 3000)};
    const int32 count = 2 * frames;
    std::vector<float> left(size_t(SpectrumPairCount(count))), right(left.size());
    std::vector<int16> spectrum(static_cast<size_t>(count));
    AlignedBuffer picture(bytes), screen(bytes);
    PrepareSpectrumTransform();
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<int16>& block = blocks[next++ % 2];
        TransformSpectrum(block.data(), count, left.data(), right.data());
        FillSpectrumFrame(left.data(), right.data(), count, spectrum.data());
        std::memset(picture.Data(), spectrum[1] & 0x7F, bytes);
        std::memcpy(screen.Data(), picture.Data(), bytes);
        benchmark::DoNotOptimize(screen.Data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

} // namespace

namespace {

// Depth outermost, then the split: the engine changes its picture least often.
void FrameCases(benchmark::internal::Benchmark* benchmark) {
    for (int64_t depth : {8, 16, 32}) {
        for (int64_t mode : {0, 1, 2, 3}) {
            for (int64_t frames : {256, 1024, 4096})
                benchmark->Args({depth, mode, frames});
        }
    }
}

} // namespace

// Real time: the frame's work happens on the render threads, not on the
// thread that calls filter.
BENCHMARK(WholeFrame)->Apply(FrameCases)->UseRealTime();
BENCHMARK(FrameFloor)->Apply(FrameCases);
VX_BENCH_BASELINE(WholeFrame, FrameFloor);
