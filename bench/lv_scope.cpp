/*
 * Feeds blocks of 16-bit stereo sound to libvisual's lv_scope actor, which draws them into a
 * 32-bit picture. The constructor builds actor, picture and audio object; each Draw then puts one
 * block in the audio object's sample pool, analyses it and runs the actor. Draw needs Valid to be
 * true, as a failed construction leaves the audio object null.
 */
#include "bench/lv_scope.h"

#include <libvisual/libvisual.h>

namespace {

bool LibvisualReady() {
    // The static keeps the first outcome, so a failed start is not tried again by later scopes.
    static const bool ready = [] {
        visual_log_set_verboseness(VISUAL_LOG_VERBOSENESS_NONE);
        return visual_is_initialized() || visual_init(nullptr, nullptr) == VISUAL_OK;
    }();
    return ready;
}

} // namespace

LvScope::LvScope(int width, int height, int blocksPerPool) : fBlocksPerPool(blocksPerPool) {
    if (!LibvisualReady()) {
        fError = "libvisual does not start";
        return;
    }
    VisActor* actor = visual_actor_new(const_cast<char*>("lv_scope"));
    if (!actor) {
        fError = "lv_scope is not installed (libvisual-0.4-plugins)";
        return;
    }
    fVideo = visual_video_new();
    visual_video_set_depth(fVideo, VISUAL_VIDEO_DEPTH_32BIT);
    visual_video_set_dimension(fVideo, width, height);
    visual_video_allocate_buffer(fVideo);
    visual_actor_realize(actor);
    visual_actor_set_video(actor, fVideo);
    visual_actor_video_negotiate(actor, 0, FALSE, FALSE);
    fAudio = visual_audio_new();
    fActor = actor;
}

LvScope::~LvScope() {
    if (fAudio)
        visual_object_unref(VISUAL_OBJECT(fAudio));
    if (fActor)
        visual_object_unref(VISUAL_OBJECT(fActor));
    if (fVideo)
        visual_object_unref(VISUAL_OBJECT(fVideo));
}

const void* LvScope::Draw(const int16* samples, size_t values) {
    // At 43 blocks per pool, calls 1 to 43 share one audio object; call 44 replaces it and counts
    // as the new pool's first block.
    if (fBlocksPerPool > 0 && ++fBlocksInPool > fBlocksPerPool) {
        visual_object_unref(VISUAL_OBJECT(fAudio));
        fAudio = visual_audio_new();
        fBlocksInPool = 1;
    }
    VisBuffer buffer;
    // No destroyer is given: the samples stay the caller's.
    visual_buffer_init(&buffer, const_cast<int16*>(samples), values * sizeof(int16), nullptr);
    visual_audio_samplepool_input(fAudio->samplepool, &buffer, VISUAL_AUDIO_SAMPLE_RATE_44100,
                                  VISUAL_AUDIO_SAMPLE_FORMAT_S16, VISUAL_AUDIO_SAMPLE_CHANNEL_STEREO);
    visual_audio_analyze(fAudio);
    visual_actor_run(fActor, fAudio);
    return visual_video_get_pixels(fVideo);
}
