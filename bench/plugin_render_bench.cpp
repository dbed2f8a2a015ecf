// The visual plug-ins' drawing against memset of the same bytes: each case
// "bivane/SPACE/WxH" and "flarion/SPACE/WxH" is compared with
// "Memset/SPACE/WxH", which clears a region of the same byte size once. 1.0
// means the renderer costs as much as clearing its region.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/baseline.h"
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

template <typename Draw> void Drawing(benchmark::State& state, size_t bytes, Draw draw) {
    std::vector<uint8> picture(bytes);
    for (auto _ : state) {
        draw(picture.data());
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void Clearing(benchmark::State& state, size_t bytes) {
    std::vector<uint8> picture(bytes);
    int value = 0;
    for (auto _ : state) {
        std::memset(picture.data(), value, bytes);
        value = (value + 1) & 0x7F; // a different value each time, so no clear is skipped
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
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

std::string CaseName(const char* subject, const char* space, CellSize size) {
    return std::string(subject) + "/" + space + "/" + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

const BaselineFor bivaneBaseline("bivane", "Memset");
const BaselineFor flarionBaseline("flarion", "Memset");

[[maybe_unused]] const bool registered = [] {
    static const std::vector<int16> frame = TestFrame(kCount);
    for (const Space& s : kSpaces) {
        for (CellSize size : kCells) {
            const size_t bytes = size.Pixels() * size_t(bytes_per_pixel(s.space));
            benchmark::RegisterBenchmark(CaseName("bivane", s.name, size).c_str(),
                                         [=](benchmark::State& state) {
                                             Drawing(state, bytes, [&](uint8* bits) {
                                                 bivane::RenderDirect(bits, size, s.space, 0xFFFFFFFF,
                                                                      GreyIndex, frame.data(), kCount);
                                             });
                                         });
            benchmark::RegisterBenchmark(
                CaseName("flarion", s.name, size).c_str(), [=](benchmark::State& state) {
                    int32 lastAverage = 0, level = 0;
                    Drawing(state, bytes, [&](uint8* bits) {
                        flarion::UpdateStrobe(lastAverage, level, frame.data(), kCount);
                        lastAverage += 300; // keep the picture lit
                        flarion::RenderDirect(bits, size, s.space, flarion::ScaledColor(0xFFFFFFFF, level),
                                              GreyIndex);
                    });
                });
            benchmark::RegisterBenchmark(CaseName("Memset", s.name, size).c_str(),
                                         [=](benchmark::State& state) { Clearing(state, bytes); });
        }
    }
    const CellSize window = shell::kWindowSize;
    const size_t windowBytes = window.Pixels();
    benchmark::RegisterBenchmark(CaseName("bivane", "window", window).c_str(), [=](benchmark::State& state) {
        Drawing(state, windowBytes,
                [&](uint8* bits) { bivane::RenderWindowBitmap(bits, 255, frame.data(), kCount); });
    });
    benchmark::RegisterBenchmark(CaseName("flarion", "window", window).c_str(), [=](benchmark::State& state) {
        Drawing(state, windowBytes, [&](uint8* bits) { flarion::RenderWindowBitmap(bits, 128); });
    });
    benchmark::RegisterBenchmark(CaseName("Memset", "window", window).c_str(),
                                 [=](benchmark::State& state) { Clearing(state, windowBytes); });
    return true;
}();

} // namespace
