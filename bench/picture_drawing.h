// Timing a visual's drawing into a 32-bit picture of its own, for the
// benchmarks of the visuals on the plug-in shell; each is compared with
// "Memset/RGB32/WxH" (plugin_render_bench.cpp), one clear of the region.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vxbench {

struct PictureSize {
    int32_t width, height;
};

// The cell of a one-cell 640 x 480 picture and of a 64-cell one.
inline constexpr PictureSize kPictureSizes[] = {{640, 480}, {80, 60}};

// Times draw(pixels) into one picture of `size`, kept between iterations as a
// plug-in keeps its cell.
template <typename Draw> void TimeDrawing(benchmark::State& state, PictureSize size, Draw draw) {
    std::vector<uint32_t> pixels(size_t(size.width) * size_t(size.height));
    for (auto _ : state) {
        draw(pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size() * 4));
}

// "Subject/RGB32/WxH", the name its memset baseline pairs with.
inline std::string PictureBenchName(const char* subject, PictureSize size) {
    return std::string(subject) + "/RGB32/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

} // namespace vxbench
