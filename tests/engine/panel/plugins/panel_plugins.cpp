// A visual plug-in image for the control panel's tests: descriptors that differ
// in what the info box and the buttons show.
//
//   panel-info    credit text, about, a settings view for the plug-in and one per instance
//   panel-plain   no credit text, no about, no settings view at all
//   panel-quiet   credit text, but no about and no settings view
//
// Instances draw nothing and answer 0; the about function only counts.

#include <atomic>

#include "interface/plugin_interface.h"
#include "platform/interface/View.h"

namespace {

std::atomic<int32> gAboutCalls{0};
std::atomic<int32> gLiveInstances{0};

struct Instance {
    int32 unused = 0;
};

int32 about() {
    gAboutCalls++;
    return 0;
}

// Sizes that differ from each other and from any plug-in's, so that a test can
// tell which view a window holds.
BView* plugin_settings(BMessage*) {
    return new BView(BRect(0, 0, 150, 60), "Panel Plugin Settings", 0, 0);
}
BView* instance_settings(void*) {
    return new BView(BRect(0, 0, 120, 50), "Panel Instance Settings", 0, 0);
}

int32 window_filter(void*, const short*, const short*, int32, void*) {
    return 0;
}
int32 direct(void*, void*, const short*, const short*, int32, void*) {
    return 0;
}

visual_ops gWithSettings = {VX_VISUAL_OPS_MAGIC,
                            VX_OPS_VERSION,
                            nullptr,
                            nullptr,
                            instance_settings,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            window_filter,
                            direct};
visual_ops gWithout = {VX_VISUAL_OPS_MAGIC,
                       VX_OPS_VERSION,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       window_filter,
                       direct};

template <visual_ops* Ops>
visual_ops* instantiate(void** data, const char*, const char*, uint32, plugin_info*) {
    *data = new Instance;
    gLiveInstances++;
    return Ops;
}

void destroy(visual_ops*, void* data) {
    delete static_cast<Instance*>(data);
    gLiveInstances--;
}

constexpr char kCredit[] = "Panel test plug-in.\nNo contact.\n";

plugin_descriptor gInfo = {VX_PLUGIN_DESCRIPTOR_MAGIC,
                           VX_DESCRIPTOR_VERSION,
                           "panel-info",
                           VX_PLUGIN_VERSION,
                           VX_VISUAL_PLUGIN_FLAG,
                           "Panel Info",
                           kCredit,
                           about,
                           plugin_settings,
                           instantiate<&gWithSettings>,
                           destroy};
plugin_descriptor gPlain = {VX_PLUGIN_DESCRIPTOR_MAGIC,
                            VX_DESCRIPTOR_VERSION,
                            "panel-plain",
                            VX_PLUGIN_VERSION,
                            VX_VISUAL_PLUGIN_FLAG,
                            "Panel Plain",
                            nullptr,
                            nullptr,
                            nullptr,
                            instantiate<&gWithout>,
                            destroy};
plugin_descriptor gQuiet = {VX_PLUGIN_DESCRIPTOR_MAGIC,
                            VX_DESCRIPTOR_VERSION,
                            "panel-quiet",
                            VX_PLUGIN_VERSION,
                            VX_VISUAL_PLUGIN_FLAG,
                            "Panel Quiet",
                            kCredit,
                            nullptr,
                            nullptr,
                            instantiate<&gWithout>,
                            destroy};

plugin_descriptor* gList[] = {&gInfo, &gPlain, &gQuiet, nullptr};

} // namespace

extern "C" __attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return gList;
}
extern "C" __attribute__((visibility("default"))) int32 panel_test_about_calls() {
    return gAboutCalls;
}
extern "C" __attribute__((visibility("default"))) int32 panel_test_live_instances() {
    return gLiveInstances;
}

int main() {
    return 0;
}
