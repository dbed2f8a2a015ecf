// The engine image's face towards the host player: its descriptor, its 7-word
// operation table and the entry functions behind them.

#include "engine/ConfigView.h"
#include "engine/FFTVisual.h"
#include "engine/LiveEngines.h"

namespace {

// [host thread] Builds the engine; every argument but the first is ignored.
visual_ops* getvivodadididplugin(void** data, const char*, const char*, uint32, plugin_info*);
// [host thread] Quits the engine given as `data`, which deletes it.
void destroyvivodadididplugin(visual_ops*, void* data);
// [host audio thread] The audio entry: see FFTVisual::Input.
int32 VivodaDidid_filter(void* data, short* samples, int32 count, void*);
// [host thread] The song changed.
void filechanged(void* data, char* path);
// [host thread] Opens a new control panel in a window of its own (none without
// an engine); the host never receives a view. The argument (a BMessage* or the
// instance) is ignored.
BView* getconfigureview(void*);

const char kCreditText[] = "Vortaxis engine by the Vortaxis developers.\n"
                           "Send word through the project's issue tracker.\n"
                           "\n";

// The descriptor's configure slot takes a BMessage*, the table's the instance
// pointer; the one function serves both and ignores its argument.
BView* getconfigureview_for_descriptor(BMessage* message) {
    return getconfigureview(message);
}

plugin_descriptor gDescriptor = {
    VX_PLUGIN_DESCRIPTOR_MAGIC,
    VX_DESCRIPTOR_VERSION,
    "sp-fftv",
    VX_PLUGIN_VERSION,
    VX_VISUAL_PLUGIN_FLAG,
    "Vortaxis",
    kCreditText,
    nullptr,
    getconfigureview_for_descriptor,
    getvivodadididplugin,
    destroyvivodadididplugin,
};

plugin_descriptor* gPluginList[] = {&gDescriptor, nullptr};

visual_ops_host gHostOps = {
    VX_VISUAL_OPS_MAGIC, VX_OPS_VERSION, filechanged, VivodaDidid_filter, getconfigureview, nullptr, nullptr,
};

visual_ops* getvivodadididplugin(void** data, const char*, const char*, uint32, plugin_info*) {
    FFTVisual* engine = new FFTVisual;
    AdmitEngine(engine);
    std::atomic_ref<FFTVisual*>(win).store(engine);
    *data = engine;
    // The host sees the first seven words only.
    return reinterpret_cast<visual_ops*>(&gHostOps);
}

void destroyvivodadididplugin(visual_ops*, void* data) {
    FFTVisual* engine = static_cast<FFTVisual*>(data);
    // An engine that was already destroyed is left alone.
    {
        EngineCall call(engine);
        if (!call)
            return;
    }
    engine->Quit();
}

int32 VivodaDidid_filter(void* data, short* samples, int32 count, void*) {
    FFTVisual* engine = static_cast<FFTVisual*>(data);
    EngineCall call(engine);
    if (!call)
        return -1;
    return engine->Input(samples, count);
}

void filechanged(void* data, char* path) {
    FFTVisual* engine = static_cast<FFTVisual*>(data);
    EngineCall call(engine);
    if (call)
        engine->FileChanged(path);
}

BView* getconfigureview(void*) {
    open_control_panel();
    return nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return gPluginList;
}
