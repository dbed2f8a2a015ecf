// The visual plug-ins' drawing against memset of the same bytes, timed
// alternately in the same loop so that both see the same machine. The counter
// "vs_memset" is the ratio: 1.0 means the renderer costs as much as clearing
// its region once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/bivane/scope_renderer.h"
#include "plugins/flarion/strobe_renderer.h"

namespace {

using shell::CellSize;

uint8 GreyIndex(uint8 red, uint8 green, uint8 blue) {
    return uint8((red + green + blue) / 3);
}

std::vector<int16> TestFrame(int32 count) {
    std::vector<int16> frame(count);
    for (int32 k = 0; k < count; k++)
        frame[k] = int16(int64(k) * 7919 % 65535 - 32767);
    return frame;
}

template <typename Draw> void AgainstMemset(benchmark::State& state, size_t bytes, Draw draw) {
    std::vector<uint8> picture(bytes), baseline(bytes);
    using clock = std::chrono::steady_clock;
    clock::duration drawing{}, clearing{};
    for (auto _ : state) {
        const clock::time_point start = clock::now();
        draw(picture.data());
        benchmark::ClobberMemory();
        const clock::time_point middle = clock::now();
        std::memset(baseline.data(), int(bytes & 0x7F), bytes);
        benchmark::ClobberMemory();
        const clock::time_point end = clock::now();
        drawing += middle - start;
        clearing += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    benchmark::DoNotOptimize(picture.data());
    benchmark::DoNotOptimize(baseline.data());
    state.counters["vs_memset"] =
        clearing.count() > 0 ? double(drawing.count()) / double(clearing.count()) : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

struct Space {
    color_space space;
    const char* name;
};

const Space kSpaces[] = {{B_CMAP8, "CMAP8"}, {B_RGB15, "RGB15"}, {B_RGB16, "RGB16"}, {B_RGB32, "RGB32"}};
// The whole default engine window, and one cell of the 16- and 64-cell splits.
const CellSize kCells[] = {{640, 480}, {160, 120}, {80, 60}};
constexpr int32 kCount = 2048;

std::string CaseName(const char* plugin, const Space& space, CellSize size) {
    return std::string(plugin) + "/" + space.name + "/" + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

[[maybe_unused]] const bool registered = [] {
    static const std::vector<int16> frame = TestFrame(kCount);
    for (const Space& s : kSpaces) {
        for (CellSize size : kCells) {
            const size_t bytes = size.Pixels() * size_t(bytes_per_pixel(s.space));
            benchmark::RegisterBenchmark(CaseName("bivane", s, size).c_str(), [=](benchmark::State& state) {
                AgainstMemset(state, bytes, [&](uint8* bits) {
                    bivane::RenderDirect(bits, size, s.space, 0xFFFFFFFF, GreyIndex, frame.data(), kCount);
                });
            })->UseManualTime();
            benchmark::RegisterBenchmark(CaseName("flarion", s, size).c_str(), [=](benchmark::State& state) {
                int32 lastAverage = 0, level = 0;
                AgainstMemset(state, bytes, [&](uint8* bits) {
                    flarion::UpdateStrobe(lastAverage, level, frame.data(), kCount);
                    lastAverage += 300; // keep the picture lit
                    flarion::RenderDirect(bits, size, s.space, flarion::ScaledColor(0xFFFFFFFF, level),
                                          GreyIndex);
                });
            })->UseManualTime();
        }
    }
    const size_t window = shell::kWindowSize.Pixels();
    benchmark::RegisterBenchmark("bivane/window/256x256", [=](benchmark::State& state) {
        AgainstMemset(state, window,
                      [&](uint8* bits) { bivane::RenderWindowBitmap(bits, 255, frame.data(), kCount); });
    })->UseManualTime();
    benchmark::RegisterBenchmark("flarion/window/256x256", [=](benchmark::State& state) {
        AgainstMemset(state, window, [&](uint8* bits) { flarion::RenderWindowBitmap(bits, 128); });
    })->UseManualTime();
    return true;
}();

} // namespace
