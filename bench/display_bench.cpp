// The display path against a memcpy of the same frame. "DisplayPresent/
// NATIVE" shows a changed B_RGB32 frame through the sdl backend into the
// window's pixels, as far as this process takes it (SDL's offscreen driver:
// the display server's own copy is not ours): 1, a native window of 1920 x
// 1080; 0, the one-window view of a 1024 x 768 screen (the offscreen
// display's size, so that it is shown pixel for pixel, not shrunk). "DisplayIdle/NATIVE"
// is a turn with nothing changed: only the look for input. Both against
// "DisplayMemcpy", one memcpy of the frame's bytes (a floor: the least a
// frame that changed costs).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/aligned_buffer.h"
#include "bench/baseline.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/backends/sdl/SdlNativeBackend.h"

namespace {

int32 WidthFor(bool native) {
    return native ? 1920 : 1024;
}
int32 HeightFor(bool native) {
    return native ? 1080 : 768;
}

class NoInput final : public InputSink {
public:
    void PointerEvent(BPoint, uint32) override {}
    void KeyEvent(bool, const char*, int32, uint32) override {}
    void CloseRequested() override {}
};

struct Frame {
    explicit Frame(bool native) : pixels(size_t(WidthFor(native)) * size_t(HeightFor(native)) * 4) {
        for (size_t i = 0; i < pixels.Size(); i++)
            pixels.Data()[i] = uint8(i * 13 + 5);
        surface = Surface{pixels.Data(), WidthFor(native), HeightFor(native), WidthFor(native) * 4, B_RGB32};
    }
    AlignedBuffer pixels;
    Surface surface;
};

// A backend showing `frame`, or null (with the reason set on `state`).
std::unique_ptr<Backend> StartBackend(bool native, const Frame& frame, InputSink* input,
                                      benchmark::State& state) {
    // No display needed: SDL's offscreen driver keeps the window's pixels in
    // memory. Chosen before SDL video starts, for the whole program.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::unique_ptr<Backend> backend;
    if (native)
        backend = std::make_unique<SdlNativeBackend>();
    else
        backend = std::make_unique<SdlBackend>();
    if (backend->Start(frame.surface, input) != B_OK) {
        state.SkipWithError("SDL video does not start here");
        return nullptr;
    }
    if (native) {
        NativeWindowState window;
        window.id = 1;
        window.title = "bench";
        window.frame = {0, 0, frame.surface.width - 1, frame.surface.height - 1};
        window.shown = true;
        backend->WindowChanged(window);
    }
    return backend;
}

void Show(Backend& backend, bool native, const Frame& frame) {
    const std::vector<clipping_rect> whole = {{0, 0, frame.surface.width - 1, frame.surface.height - 1}};
    if (native)
        backend.PresentWindow(1, frame.surface, whole);
    else
        backend.Present(frame.surface, whole);
}

void DisplayPresent(benchmark::State& state) {
    const bool native = state.range(0) != 0;
    Frame frame(native);
    NoInput input;
    std::unique_ptr<Backend> backend = StartBackend(native, frame, &input, state);
    if (!backend)
        return;
    // The window's pixels are made (and first touched) by the first show.
    Show(*backend, native, frame);
    uint8 tick = 0;
    for (auto _ : state) {
        // A new frame: one byte of it changes, the whole is presented.
        frame.pixels.Data()[0] = tick++;
        Show(*backend, native, frame);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.pixels.Size()));
    backend->Stop();
}

void DisplayIdle(benchmark::State& state) {
    const bool native = state.range(0) != 0;
    Frame frame(native);
    NoInput input;
    std::unique_ptr<Backend> backend = StartBackend(native, frame, &input, state);
    if (!backend)
        return;
    Show(*backend, native, frame);
    for (auto _ : state) {
        backend->Pump();
        benchmark::DoNotOptimize(backend->InputWaiting());
    }
    backend->Stop();
}

void DisplayMemcpy(benchmark::State& state) {
    Frame frame(state.range(0) != 0);
    AlignedBuffer target(frame.pixels.Size());
    for (auto _ : state) {
        std::memcpy(target.Data(), frame.pixels.Data(), frame.pixels.Size());
        benchmark::DoNotOptimize(target.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.pixels.Size()));
}

} // namespace

BENCHMARK(DisplayPresent)->Arg(0)->Arg(1);
BENCHMARK(DisplayIdle)->Arg(0)->Arg(1);
BENCHMARK(DisplayMemcpy)->Arg(0)->Arg(1);
VX_BENCH_BASELINE(DisplayPresent, DisplayMemcpy);
VX_BENCH_BASELINE(DisplayIdle, DisplayMemcpy);
