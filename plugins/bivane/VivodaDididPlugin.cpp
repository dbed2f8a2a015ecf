// bivane's own entries: the shell's bodies with the scope window.
#include "plugins/bivane/VivodaDididPlugin.h"

#include "plugins/shell/PluginEntries.h"

extern "C" {

visual_ops* getvivodadididplugin(void** data, const char*, const char*, uint32, plugin_info*) {
    return instantiate_window<VivodaDididWindow>(data);
}

void destroyvivodadididplugin(visual_ops*, void* data) {
    destroy_window(data);
}

// The scope window comes forward on every frame.
int32 VivodaDidid_filter(void* data, const short*, const short* frame, int32 count, void*) {
    return window_filter_window<VivodaDididWindow>(data, frame, count, ShowWindow::OnEveryFrame);
}

int32 VivodaDidid_direct(void* data, void* bits, const short*, const short* frame, int32 count, void*) {
    return direct_window<VivodaDididWindow>(data, bits, frame, count);
}

} // extern "C"
