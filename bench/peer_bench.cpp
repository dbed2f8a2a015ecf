// Against the peer: libvisual 0.4's scope actor ("lv_scope", its audio
// analysis included) draws one block into an RGB32 picture, against our whole
// frame with bivane alone in cell 0 of one split, at the same size: a
// 640 x 480 window, and a 1920 x 1080 screen with the engine full screen.
// Both are fed the same 1024-frame blocks, a loud one and a quiet one in turn.
//
// "PeerScope/WIDTH/HEIGHT" is the baseline of "EngineScope/WIDTH/HEIGHT".
#include <benchmark/benchmark.h>
#include <libvisual/libvisual.h>

#include <vector>

#include "bench/baseline.h"
#include "bench/blocks.h"
#include "bench/engine_session.h"

namespace {

constexpr int32 kFrames = 1024;

const std::vector<int16>& NextBlock(size_t& next) {
    static const std::vector<int16> blocks[] = {Block(kFrames, 1, 30000), Block(kFrames, 2, 3000)};
    return blocks[next++ % 2];
}

// libvisual once per process; it is never shut down, as a player keeps it.
bool LibvisualReady() {
    static const bool ready = [] {
        visual_log_set_verboseness(VISUAL_LOG_VERBOSENESS_NONE);
        return visual_is_initialized() || visual_init(nullptr, nullptr) == VISUAL_OK;
    }();
    return ready;
}

void PeerScope(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    if (!LibvisualReady()) {
        state.SkipWithError("libvisual does not start");
        return;
    }
    VisActor* actor = visual_actor_new(const_cast<char*>("lv_scope"));
    if (!actor) {
        state.SkipWithError("lv_scope is not installed (libvisual-0.4-plugins)");
        return;
    }
    VisVideo* video = visual_video_new();
    visual_video_set_depth(video, VISUAL_VIDEO_DEPTH_32BIT);
    visual_video_set_dimension(video, width, height);
    visual_video_allocate_buffer(video);
    visual_actor_realize(actor);
    visual_actor_set_video(actor, video);
    visual_actor_video_negotiate(actor, 0, FALSE, FALSE);
    VisAudio* audio = visual_audio_new();

    size_t next = 0;
    for (auto _ : state) {
        const std::vector<int16>& block = NextBlock(next);
        VisBuffer buffer;
        visual_buffer_init(&buffer, const_cast<int16*>(block.data()), block.size() * sizeof(int16), nullptr);
        visual_audio_samplepool_input(audio->samplepool, &buffer, VISUAL_AUDIO_SAMPLE_RATE_44100,
                                      VISUAL_AUDIO_SAMPLE_FORMAT_S16, VISUAL_AUDIO_SAMPLE_CHANNEL_STEREO);
        visual_audio_analyze(audio);
        visual_actor_run(actor, audio);
        benchmark::DoNotOptimize(visual_video_get_pixels(video));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);

    visual_object_unref(VISUAL_OBJECT(audio));
    visual_object_unref(VISUAL_OBJECT(actor));
    visual_object_unref(VISUAL_OBJECT(video));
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
// Real time: the frame is drawn on the render threads.
BENCHMARK(EngineScope)->Args({640, 480})->Args({1920, 1080})->UseRealTime();
VX_BENCH_BASELINE(EngineScope, PeerScope);
