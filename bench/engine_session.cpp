#include "bench/engine_session.h"

#include <stdlib.h>

#include <vector>

#include "bench/run_end.h"
#include "engine/FFTVisual.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/automation/Automation.h"
#include "platform/interface/Screen.h"
#include "platform/server/AppServer.h"
#include "tests/support/EngineMethods.h"
#include "tests/support/ImageSymbols.h"

namespace {

EngineSession* gSession = nullptr;

// The engine measured: the one built beside vxbench, or VX_BENCH_ENGINE (an
// earlier build's image, say, so that before and after run in one process
// against the same baselines).
const char* EngineImagePath() {
    const char* chosen = getenv("VX_BENCH_ENGINE");
    return chosen && *chosen ? chosen : VX_ENGINE_IMAGE;
}

// The engine's chain operations, called on an engine as its members.
struct ChainOperations {
    bool (*addSubscriber)(FFTVisual*, plugin_descriptor*, int32, uint32) = nullptr;
    int32 (*getPluginCount)(FFTVisual*) = nullptr;
    plugin_descriptor* (*getPlugin)(FFTVisual*, int32) = nullptr;
    bool (*removeSubscriber)(FFTVisual*, int32, uint32) = nullptr;

    bool Find(void* anyEntry) {
        const ImageFunctions functions = ImageFunctions::Read(EngineImagePath(), anyEntry);
        addSubscriber = ENGINE_OVERLOAD(functions, AddSubscriber, bool(plugin_descriptor*, int32, uint32));
        getPluginCount = ENGINE_METHOD(functions, GetPluginCount);
        getPlugin = ENGINE_METHOD(functions, GetPlugin);
        removeSubscriber = ENGINE_METHOD(functions, RemoveSubscriber);
        return addSubscriber && getPluginCount && getPlugin && removeSubscriber;
    }

    plugin_descriptor* Plugin(FFTVisual* engine, const std::string& id) const {
        for (int32 i = 0; i < getPluginCount(engine); i++) {
            plugin_descriptor* descriptor = getPlugin(engine, i);
            if (descriptor && descriptor->id && id == descriptor->id)
                return descriptor;
        }
        return nullptr;
    }
};

ChainOperations gChains;

color_space SpaceForDepth(int32 depth) {
    switch (depth) {
    case 8:
        return B_CMAP8;
    case 16:
        return B_RGB16;
    case 32:
        return B_RGB32;
    default:
        return B_NO_COLOR_SPACE;
    }
}

std::vector<int16> NoiseBlock(int32 count) {
    std::vector<int16> block(size_t(count > 0 ? count : 0));
    uint32 state = 12345;
    for (int16& value : block) {
        state = state * 1664525u + 1013904223u;
        value = int16(state >> 16);
    }
    return block;
}

} // namespace

VX_BENCH_AT_RUN_END(engine_session, EngineSession::End);

EngineSession* EngineSession::Get(std::string* error) {
    if (gSession)
        return gSession;
    auto* session = new EngineSession;
    if (!session->Start(error)) {
        session->Stop();
        delete session;
        return nullptr;
    }
    gSession = session;
    return gSession;
}

void EngineSession::End() {
    if (!gSession)
        return;
    gSession->Stop();
    delete gSession;
    gSession = nullptr;
}

bool EngineSession::Start(std::string* error) {
    server_config config = server_config_from_environment();
    config.backend = "headless";
    config.retraceRate = 0; // VX_RETRACE=none: frames are not paced by the screen
    config.width = 1024;
    config.height = 768;
    if (app_server_configure(config) != B_OK) {
        *error = "the window server cannot be configured";
        return false;
    }
    if (!be_app) {
        new BApplication("application/x-vnd.vortaxis-bench");
        fOwnsApplication = true;
    }

    fImage = load_add_on(EngineImagePath());
    void* entry = nullptr;
    if (fImage < 0 ||
        get_image_symbol(fImage, VX_GET_PLUGIN_LIST_SYMBOL, B_SYMBOL_TYPE_TEXT, &entry) != B_OK) {
        *error = "the engine image does not load";
        return false;
    }
    ChainOperations& chains = gChains;
    if (!chains.Find(entry)) {
        *error = "the engine image has no symbol table with its chain operations";
        return false;
    }
    fDescriptor = reinterpret_cast<vx_get_plugin_list_func>(entry)()[0];
    void* data = nullptr;
    fOps = reinterpret_cast<visual_ops_host*>(fDescriptor->instantiate(&data, nullptr, nullptr, 0, nullptr));
    fEngine = static_cast<FFTVisual*>(data);
    if (!fOps || !fEngine) {
        *error = "the engine does not instantiate";
        return false;
    }

    plugin_descriptor* scope = chains.Plugin(fEngine, "fft-vivodadidid");
    if (!scope || !chains.addSubscriber(fEngine, scope, 0, 0)) {
        *error = "bivane is not in \"FFT Plugins\" beside vxbench, or does not go into cell 0";
        return false;
    }
    fCells = Cells::kOneScope;
    return FillCells(Cells::kEvery, error) && Settle(error);
}

// Chains hold one entry each or none; cell 0 always holds bivane.
bool EngineSession::FillCells(Cells cells, std::string* error) {
    if (cells == fCells)
        return true;
    plugin_descriptor* const plugins[] = {gChains.Plugin(fEngine, "fft-vivodadidid"),
                                          gChains.Plugin(fEngine, "fft-flarion")};
    if (!plugins[0] || !plugins[1]) {
        *error = "bivane and flarion are not in \"FFT Plugins\" beside vxbench";
        return false;
    }
    for (int32 cell = 1; cell < kCellCount; cell++) {
        const bool done = cells == Cells::kEvery ? gChains.addSubscriber(fEngine, plugins[cell % 2], cell, 0)
                                                 : gChains.removeSubscriber(fEngine, cell, 0);
        if (!done) {
            *error = "a cell's chain does not change";
            return false;
        }
    }
    fCells = cells;
    return true;
}

void EngineSession::Stop() {
    if (fEngine) {
        fDescriptor->destroy(reinterpret_cast<visual_ops*>(fOps), fEngine);
        fEngine = nullptr;
    }
    // Every window is gone with the engine: no server thread outlives the run.
    app_server_quit_all_windows();
    if (fOwnsApplication)
        delete be_app;
    app_server_stop();
}

bool EngineSession::Settle(std::string* error) {
    Automation automation;
    if (automation.WaitForIdle() != B_OK) {
        *error = "the window server does not settle";
        return false;
    }
    return true;
}

bool EngineSession::Prepare(const Setup& setup, std::string* error) {
    const color_space space = SpaceForDepth(setup.depth);
    if (space == B_NO_COLOR_SPACE) {
        *error = "no such depth";
        return false;
    }
    if (space == fSpace && setup.mode == fMode && setup.cells == fCells && setup.width == fWidth &&
        setup.height == fHeight && setup.fullScreen == fFullScreen)
        return true;
    const BRect screen = BScreen().Frame();
    if (BScreen().ColorSpace() != space || screen.IntegerWidth() + 1 != setup.width ||
        screen.IntegerHeight() + 1 != setup.height) {
        if (app_server_set_screen_mode(setup.width, setup.height, space) != B_OK) {
            *error = "the screen does not take the mode";
            return false;
        }
        if (!Settle(error))
            return false;
    }
    if (!FillCells(setup.cells, error))
        return false;
    if (fEngine->IsFullScreen() != setup.fullScreen) {
        BMessage full(kFullScreenMessage);
        if (fEngine->PostMessage(&full) != B_OK || !Settle(error))
            return false;
    }
    BMessage split(kScreenMessage);
    split.AddInt32(VX_MINI_FIELD, setup.mode);
    if (fEngine->PostMessage(&split) != B_OK || !Settle(error))
        return false;
    if (!FrameReachesScreen(error))
        return false;
    fSpace = space;
    fMode = setup.mode;
    fWidth = setup.width;
    fHeight = setup.height;
    fFullScreen = setup.fullScreen;
    return true;
}

// bivane in cell 0 draws white dots on black, so a copied frame leaves a pixel
// that is not black inside the window.
bool EngineSession::FrameReachesScreen(std::string* error) {
    const std::vector<int16> block = NoiseBlock(2048);
    if (Filter(block.data(), int32(block.size())) != 0 || !Settle(error))
        return false;
    Automation automation;
    std::vector<uint8> rgb;
    int32 width = 0, height = 0;
    if (automation.ReadScreen(&rgb, &width, &height) != B_OK) {
        *error = "the screen cannot be read";
        return false;
    }
    const BRect frame = fEngine->Frame();
    for (int32 y = int32(frame.top); y <= int32(frame.bottom) && y < height; y++) {
        for (int32 x = int32(frame.left); x <= int32(frame.right) && x < width; x++) {
            const uint8* pixel = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            if (pixel[0] || pixel[1] || pixel[2])
                return true;
        }
    }
    *error = "no frame reaches the screen";
    return false;
}

int32 EngineSession::Filter(const int16* samples, int32 count) {
    return fOps->filter(fEngine, const_cast<short*>(samples), count, nullptr);
}
