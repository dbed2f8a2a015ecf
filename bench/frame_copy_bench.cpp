// The copy of the picture into the frame buffer against memcpy of the same
// bytes. "CellCopy/DEPTH/MODE" is the engine's copy (copy_cells_to_screen,
// which RenderDirectWindow calls): the default 640 x 480 picture in split
// MODE, into the window at (100, 100) of a 1024 x 768 frame buffer of DEPTH
// bits, the window fully visible (one clip rectangle). "Memcpy/DEPTH/MODE"
// copies the picture's bytes in one memcpy.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/aligned_buffer.h"
#include "bench/baseline.h"
#include "engine/cell_copy.h"

namespace {

constexpr int32 kPictureWidth = 640, kPictureHeight = 480;
constexpr int32 kScreenWidth = 1024, kScreenHeight = 768;
constexpr clipping_rect kWindow = {100, 100, 100 + kPictureWidth - 1, 100 + kPictureHeight - 1};

size_t PictureBytes(int32 bytesPerPixel) {
    return size_t(kPictureWidth) * kPictureHeight * bytesPerPixel;
}

AlignedBuffer Picture(int32 bytesPerPixel) {
    AlignedBuffer picture(PictureBytes(bytesPerPixel));
    for (size_t i = 0; i < picture.Size(); i++)
        picture.Data()[i] = uint8(i * 31 + 7);
    return picture;
}

void CellCopy(benchmark::State& state) {
    const int32 bytesPerPixel = int32(state.range(0)) / 8;
    const mini_screen mode = mini_screen(state.range(1));
    const AlignedBuffer picture = Picture(bytesPerPixel);
    const int32 bytesPerRow = kScreenWidth * bytesPerPixel;
    AlignedBuffer frameBuffer(size_t(bytesPerRow) * kScreenHeight);
    const CellLayout cells = cell_layout(kPictureWidth, kPictureHeight, bytesPerPixel, mode);
    for (auto _ : state) {
        copy_cells_to_screen(picture.Data(), cells, frameBuffer.Data(), bytesPerRow, kWindow.left,
                             kWindow.top, &kWindow, 1);
        benchmark::DoNotOptimize(frameBuffer.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.Size()));
}

void Memcpy(benchmark::State& state) {
    const int32 bytesPerPixel = int32(state.range(0)) / 8;
    const AlignedBuffer picture = Picture(bytesPerPixel);
    AlignedBuffer target(picture.Size());
    for (auto _ : state) {
        std::memcpy(target.Data(), picture.Data(), picture.Size());
        benchmark::DoNotOptimize(target.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.Size()));
}

} // namespace

BENCHMARK(CellCopy)->ArgsProduct({{8, 16, 32}, {0, 1, 2, 3}});
BENCHMARK(Memcpy)->ArgsProduct({{8, 16, 32}, {0, 1, 2, 3}});
VX_BENCH_BASELINE(CellCopy, Memcpy);
