#include "plugins/shell/PluginEntries.h"

void destroy_window(void* data) {
    PluginWindow* window = static_cast<PluginWindow*>(data);
    if (window->Lock())
        window->Quit();
}
