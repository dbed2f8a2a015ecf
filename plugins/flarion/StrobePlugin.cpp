// flarion's own entries: the shell's bodies with the strobe window.
#include "plugins/flarion/StrobePlugin.h"

#include "plugins/shell/PluginEntries.h"

extern "C" {

visual_ops* getstrobeplugin(void** data, const char*, const char*, uint32, plugin_info*) {
    return instantiate_window<StrobeWindow>(data);
}

void destroystrobeplugin(visual_ops*, void* data) {
    destroy_window(data);
}

// The strobe window is brought up only when it is not already showing.
int32 Strobe_filter(void* data, const short*, const short* frame, int32 count, void*) {
    return window_filter_window<StrobeWindow>(data, frame, count, ShowWindow::WhenHidden);
}

int32 Strobe_direct(void* data, void* bits, const short*, const short* frame, int32 count, void*) {
    return direct_window<StrobeWindow>(data, bits, frame, count);
}

} // extern "C"
