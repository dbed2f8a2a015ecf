// One real engine for the whole-frame figures, made as the player makes it:
// the vortaxis image loaded with load_add_on and instantiated through its
// descriptor, on a headless window server with the retrace clock off, with
// bivane in the even cells and flarion in the odd ones ("FFT Plugins" beside
// vxbench holds the built images). The engine's chain operation is reached
// through the image's symbol table, as the engine's own tests reach it.
//
// [benchmark thread] Every call; the session lives from its first use to the
// end of the run (VX_BENCH_AT_RUN_END), so that the 65 render threads and the
// 64 instances are made once, not per figure.
#pragma once

#include <string>

#include "interface/plugin_interface.h"
#include "platform/kernel/image.h"
#include "platform/support/GraphicsDefs.h"

class FFTVisual;

class EngineSession {
public:
    // The session, started on first use: null, with `error` saying why, when
    // it cannot be.
    static EngineSession* Get(std::string* error);
    // Destroys the engine, the application object and the window server's
    // threads, if the session was started.
    static void End();

    // Sets the screen's depth (bits per pixel: 8, 16 or 32) and the split,
    // waits until the engine has taken both over, and checks that a frame
    // reaches the screen. False, with `error` saying why, otherwise.
    bool Prepare(int32 depth, mini_screen mode, std::string* error);
    // One block of `count` values through the engine's filter entry; its result.
    int32 Filter(const int16* samples, int32 count);

private:
    EngineSession() = default;
    bool Start(std::string* error);
    void Stop();
    bool Settle(std::string* error);
    bool FrameReachesScreen(std::string* error);

    image_id fImage = -1;
    plugin_descriptor* fDescriptor = nullptr;
    visual_ops_host* fOps = nullptr;
    FFTVisual* fEngine = nullptr;
    color_space fSpace = B_NO_COLOR_SPACE;
    mini_screen fMode = 0;
    bool fOwnsApplication = false;
};
