// The records and the entries that both images share by name. Compiled once
// into each image; VX_IMAGE_PROFILE names the image's profile header, which
// supplies its names, texts and the four entries that carry its own names.
#include "platform/app/Application.h"
#include "platform/server/AppServer.h"
#include "plugins/shell/AboutBox.h"
#include "plugins/shell/PluginEntries.h"
#include "plugins/shell/SettingsView.h"

#include VX_IMAGE_PROFILE

namespace {
constexpr char kSignature[] = "application/x-brev-vivodadididplugin";
}

extern "C" {

int32 getabout();
void filechange(void* data, char* path);
BView* getconfigure(void* data);
int32 ScreenModified(void* data, BRect frame, color_space space, mini_screen mode, int32 cell);

visual_ops ops = {
    VX_VISUAL_OPS_MAGIC,
    VX_OPS_VERSION,
    filechange,
    nullptr, // filter: the engine's own audio entry only
    getconfigure,
    nullptr,
    nullptr,
    nullptr,
    ScreenModified,
    nullptr, // restart
    image_profile::kWindowFilter,
    image_profile::kDirect,
};

plugin_descriptor plugin = {
    VX_PLUGIN_DESCRIPTOR_MAGIC,
    VX_DESCRIPTOR_VERSION,
    image_profile::kId,
    VX_PLUGIN_VERSION,
    VX_VISUAL_PLUGIN_FLAG,
    image_profile::kName,
    image_profile::kAboutText,
    getabout,
    nullptr, // no configuration outside an instance
    image_profile::kInstantiate,
    image_profile::kDestroy,
};

plugin_descriptor* plugs[] = {&plugin, nullptr};

__attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return plugs;
}

// [host thread] A song change; not counted when the window cannot be locked.
void filechange(void* data, char* path) {
    PluginWindow* window = static_cast<PluginWindow*>(data);
    if (!window->Lock())
        return;
    window->FileChange(path);
    window->Unlock();
}

// [control panel's window thread] The instance's settings view, or null while
// one is open (that one's window comes forward).
BView* getconfigure(void* data) {
    return make_settings_view(static_cast<PluginWindow*>(data));
}

// [thread that adds the subscriber or changes the split] mode and cell are not needed.
int32 ScreenModified(void* data, BRect frame, color_space space, mini_screen, int32) {
    PluginWindow* window = static_cast<PluginWindow*>(data);
    if (!window->Lock())
        return B_ERROR;
    window->ScreenModified(frame, space);
    window->Unlock();
    return B_OK;
}

// [control panel's window thread] Returns when the about box is closed.
int32 getabout() {
    return show_about_alert(image_profile::kAboutTitle, image_profile::kAboutBody);
}

} // extern "C"

// Started as a program: the about alert, without running the application's loop.
int main(int, char**) {
    BApplication* application = new BApplication(kSignature);
    show_about_alert(image_profile::kMainTitle, image_profile::kMainBody);
    delete application;
    // The alert was the program's only window: no window server runs on into
    // the program's exit.
    app_server_stop();
    return 0;
}
