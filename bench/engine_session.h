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

    // What the engine draws and where.
    enum class Cells {
        kEvery,    // bivane in the even cells, flarion in the odd ones
        kOneScope, // bivane in cell 0, every other chain empty
    };
    struct Setup {
        int32 depth;      // of the screen, in bits per pixel: 8, 16 or 32
        mini_screen mode; // the split
        Cells cells = Cells::kEvery;
        int32 width = 1024, height = 768; // of the screen
        bool fullScreen = false;          // the engine's window covers the screen
    };

    // Sets the screen, the chains, the split and the window up, waits until
    // the engine has taken all of it over, and checks that a frame reaches
    // the screen. False, with `error` saying why, otherwise.
    bool Prepare(const Setup& setup, std::string* error);
    bool Prepare(int32 depth, mini_screen mode, std::string* error) {
        return Prepare(Setup{depth, mode}, error);
    }
    // One block of `count` values through the engine's filter entry; its result.
    int32 Filter(const int16* samples, int32 count);

private:
    EngineSession() = default;
    bool Start(std::string* error);
    void Stop();
    bool Settle(std::string* error);
    bool FillCells(Cells cells, std::string* error);
    bool FrameReachesScreen(std::string* error);

    image_id fImage = -1;
    plugin_descriptor* fDescriptor = nullptr;
    visual_ops_host* fOps = nullptr;
    FFTVisual* fEngine = nullptr;
    color_space fSpace = B_NO_COLOR_SPACE;
    mini_screen fMode = 0;
    Cells fCells = Cells::kEvery;
    int32 fWidth = 0, fHeight = 0;
    bool fFullScreen = false;
    bool fOwnsApplication = false;
};
