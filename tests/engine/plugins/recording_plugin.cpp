// A visual plug-in image for the engine tests: several descriptors whose
// instances report every call to the Recorder and answer what the test says.
//
//   rec-full            every slot, restart included
//   rec-hidden          flags 0: not a visual plug-in, never offered
//   rec-nodirect        no direct (a separate chain refuses it)
//   rec-nowindowfilter  no window_filter (a separate chain refuses it)
//   rec-bare            direct only: no restart, screen_modified, file_changed or configure
//   rec-null            instantiate stores an instance and answers null

#include "tests/engine/recorder/Recorder.h"

namespace {

// The name goes into every call an instance records, so a test can tell which copy of this image
// made it. A build that defines VX_RECORDING_IMAGE sets it; any other build answers "recording".
const char* image_name() {
#ifdef VX_RECORDING_IMAGE
    return VX_RECORDING_IMAGE;
#else
    return "recording";
#endif
}

Recorder& recorder() {
    return Recorder::Get();
}

void file_changed(void* data, char* path) {
    recorder().FileChanged(data, path);
}
// The answer is only an address to compare with recorded_configure_view(). No view stands behind
// it, so nothing may call into it.
BView* configure(void* data) {
    recorder().Configure(data);
    return recorded_configure_view();
}
// The answer is fixed at 0, so a test cannot make this slot fail. It can only hold the call up,
// through inScreenModified.
int32 screen_modified(void* data, BRect frame, color_space space, mini_screen mode, int32 cell) {
    recorder().ScreenModified(data, frame, space, mode, cell);
    return 0;
}
void restart(void* data, void* bits, int32) {
    recorder().Restart(data, bits);
}
int32 window_filter(void* data, const short* samples, const short* frame, int32 count, void*) {
    return recorder().WindowFilter(data, samples, frame, count);
}
int32 direct(void* data, void* bits, const short* samples, const short* frame, int32 count, void*) {
    return recorder().Direct(data, bits, samples, frame, count);
}
void destroy(visual_ops* ops, void* data) {
    recorder().Destroy(ops, data);
}

// The entries are positional: a function moved by one place lands in another slot. rec-full and
// rec-hidden share this table.
visual_ops gFullOps = {VX_VISUAL_OPS_MAGIC, VX_OPS_VERSION, file_changed,  nullptr,
                       configure,           nullptr,        nullptr,       nullptr,
                       screen_modified,     restart,        window_filter, direct};
visual_ops gNoDirectOps = {VX_VISUAL_OPS_MAGIC, VX_OPS_VERSION, file_changed,  nullptr,
                           configure,           nullptr,        nullptr,       nullptr,
                           screen_modified,     restart,        window_filter, nullptr};
visual_ops gNoWindowFilterOps = {VX_VISUAL_OPS_MAGIC, VX_OPS_VERSION, file_changed, nullptr,
                                 configure,           nullptr,        nullptr,      nullptr,
                                 screen_modified,     restart,        nullptr,      direct};
// With no screen_modified the Recorder is not told a cell or a rectangle for these instances. A
// rec-bare in cell 7 is therefore recorded with cell 0, and the paint behaviour leaves its region
// untouched.
visual_ops gBareOps = {VX_VISUAL_OPS_MAGIC,
                       VX_OPS_VERSION,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       direct};

// The slot's signature has no room for the test's own id and table, so both are template arguments
// and each descriptor gets a function of its own.
template <const char* Id, visual_ops* Ops>
visual_ops* instantiate(void** data, const char*, const char*, uint32, plugin_info*) {
    *data = recorder().Instantiate(Id, image_name());
    // For rec-null this is null although *data already holds an instance, which counts as live
    // until destroy is called for it.
    return Ops;
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char kFull[] = "rec-full";
constexpr char kHidden[] = "rec-hidden";
constexpr char kNoDirect[] = "rec-nodirect";
constexpr char kNoWindowFilter[] = "rec-nowindowfilter";
constexpr char kBare[] = "rec-bare";
constexpr char kNull[] = "rec-null";

// The id fills two fields, so both read the same. destroy is common to all descriptors, rec-null
// included, and so may be handed a null table.
constexpr plugin_descriptor describe(const char* id, uint32 flags, vx_instantiate_func make) {
    return {VX_PLUGIN_DESCRIPTOR_MAGIC,
            VX_DESCRIPTOR_VERSION,
            id,
            VX_PLUGIN_VERSION,
            flags,
            id,
            "Recording plug-in for the engine tests.\nNo contact.\n",
            nullptr,
            nullptr,
            make,
            destroy};
}

plugin_descriptor gFull = describe(kFull, VX_VISUAL_PLUGIN_FLAG, instantiate<kFull, &gFullOps>);
plugin_descriptor gHidden = describe(kHidden, 0, instantiate<kHidden, &gFullOps>);
plugin_descriptor gNoDirect =
    describe(kNoDirect, VX_VISUAL_PLUGIN_FLAG, instantiate<kNoDirect, &gNoDirectOps>);
plugin_descriptor gNoWindowFilter =
    describe(kNoWindowFilter, VX_VISUAL_PLUGIN_FLAG, instantiate<kNoWindowFilter, &gNoWindowFilterOps>);
plugin_descriptor gBare = describe(kBare, VX_VISUAL_PLUGIN_FLAG, instantiate<kBare, &gBareOps>);
plugin_descriptor gNull = describe(kNull, VX_VISUAL_PLUGIN_FLAG, instantiate<kNull, nullptr>);

// No count is handed out with the list, so the null entry is what ends it. A new descriptor has to
// go before it.
plugin_descriptor* gList[] = {&gFull, &gHidden, &gNoDirect, &gNoWindowFilter, &gBare, &gNull, nullptr};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up as plain text. The list is
// static and stays valid after the call.
extern "C" __attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return gList;
}
int main() {
    return 0;
}
