// The descriptor, the operation table and the entries of an image built on the
// shell. The library is linked into each image on its own, so these statics
// are the image's.
#include <string>

#include "ShellWindow.h"
#include "interface/plugin_interface.h"
#include "platform/app/Application.h"
#include "platform/interface/Alert.h"
#include "platform/server/AppServer.h"
#include "platform/support/Errors.h"
#include "vxshell/Visual.h"

namespace vxshell {
namespace {

const PluginInfo* gInfo = nullptr;

ShellWindow* WindowOf(void* data) {
    return static_cast<ShellWindow*>(data);
}

int32 ShowAbout() {
    const std::string title = std::string("About ") + gInfo->name;
    BAlert* alert =
        new BAlert(title.c_str(), gInfo->credits, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->SetFeel(B_NORMAL_WINDOW_FEEL);
    return alert->Go();
}

extern "C" {

// [player's thread] Counts towards the song limit and tells the visual.
void shell_file_changed(void* data, char*) {
    ShellWindow* window = WindowOf(data);
    if (!window->Lock())
        return;
    window->FileChanged();
    window->Unlock();
}

// [control panel's window thread]
BView* shell_configure(void* data) {
    return WindowOf(data)->MakeSettingsView();
}

// [thread that adds the instance or changes the split]
int32 shell_screen_modified(void* data, BRect frame, color_space space, mini_screen, int32) {
    ShellWindow* window = WindowOf(data);
    if (!window->Lock())
        return B_ERROR;
    window->ScreenModified(frame, space);
    window->Unlock();
    return B_OK;
}

// [separate chain's render thread]
int32 shell_window_filter(void* data, const short* samples, const short* frame, int32 count, void*) {
    ShellWindow* window = WindowOf(data);
    if (!window->Lock())
        return B_ERROR;
    const int32 result = window->DrawWindow(Block{samples, frame, count});
    window->Unlock();
    return result;
}

// [render thread of the cell]
int32 shell_direct(void* data, void* bits, const short* samples, const short* frame, int32 count, void*) {
    ShellWindow* window = WindowOf(data);
    if (!window->Lock())
        return B_ERROR;
    const int32 result = window->DrawCell(bits, Block{samples, frame, count});
    window->Unlock();
    return result;
}

visual_ops gOps = {
    VX_VISUAL_OPS_MAGIC,
    VX_OPS_VERSION,
    shell_file_changed,
    nullptr, // filter: the engine's own
    shell_configure,
    nullptr,
    nullptr,
    nullptr,
    shell_screen_modified,
    nullptr, // restart: a visual carries on where it was
    shell_window_filter,
    shell_direct,
};

// [thread that adds the instance] A hidden window with the new visual.
visual_ops* shell_instantiate(void** data, const char*, const char*, uint32, plugin_info*) {
    std::unique_ptr<Visual> visual = gInfo->make();
    if (!visual) {
        *data = nullptr;
        return nullptr;
    }
    *data = new ShellWindow(*gInfo, std::move(visual));
    return &gOps;
}

// [any thread] Quit deletes the window once its loop has ended.
void shell_destroy(visual_ops*, void* data) {
    if (!data)
        return;
    ShellWindow* window = WindowOf(data);
    if (window->Lock())
        window->Quit();
}

int32 shell_about() {
    return ShowAbout();
}

} // extern "C"

plugin_descriptor gDescriptor;
plugin_descriptor* gList[] = {&gDescriptor, nullptr};

} // namespace

plugin_descriptor** PluginList(const PluginInfo& info) {
    // The first call fills the records; a static's initialisation runs once
    // even when callers race.
    static const bool filled = [&info] {
        gInfo = &info;
        gDescriptor = plugin_descriptor{
            VX_PLUGIN_DESCRIPTOR_MAGIC,
            VX_DESCRIPTOR_VERSION,
            info.id,
            VX_PLUGIN_VERSION,
            VX_VISUAL_PLUGIN_FLAG,
            info.name,
            info.credits,
            shell_about,
            nullptr, // no settings outside an instance
            shell_instantiate,
            shell_destroy,
        };
        return true;
    }();
    (void)filled;
    return gList;
}

int RunAsProgram(const PluginInfo& info) {
    gInfo = &info;
    const std::string signature = std::string("application/x-vnd.vortaxis-") + info.id;
    BApplication* application = new BApplication(signature.c_str());
    ShowAbout();
    delete application;
    // The alert was the only window: no window server runs on into the exit.
    app_server_stop();
    return 0;
}

} // namespace vxshell
