/*
 * Runs one engine behind the image's first plug-in descriptor. The constructor obtains the ops
 * table and the engine pointer; Filter and FileChanged then go through that table, while the
 * chain, plug-in and handler calls reach FFTVisual's members through the image's symbols. All of
 * them pass the same fEngine, so they may be used only until Destroy. The plugin_folder functions
 * work on directories on disk and touch no engine.
 */
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/app/Application.h"

namespace fs = std::filesystem;

EngineHost::EngineHost() {
    // Requires that the image loaded: PluginList() is null when loading or the symbol lookup
    // failed.
    plugin_descriptor* descriptor = EngineImage::Get().PluginList()[0];
    void* data = nullptr;
    fOps = reinterpret_cast<visual_ops_host*>(descriptor->instantiate(&data, nullptr, nullptr, 0, nullptr));
    // Right only because the image stores an FFTVisual pointer in data; a cast from void* adjusts
    // nothing.
    fEngine = static_cast<FFTVisual*>(data);
}

EngineHost::~EngineHost() {
    Destroy();
}

void EngineHost::Destroy() {
    // Lets a test destroy the engine early: the destructor's second call then ends here.
    if (!fEngine)
        return;
    EngineImage::Get().PluginList()[0]->destroy(reinterpret_cast<visual_ops*>(fOps), fEngine);
    // Engine() answers null from now on, which NoticeCounter's destructor checks before it
    // unregisters.
    fEngine = nullptr;
}

int32 EngineHost::Filter(const int16* samples, int32 count) {
    return fOps->filter(fEngine, const_cast<short*>(samples), count, nullptr);
}

void EngineHost::FileChanged(const char* path) {
    fOps->file_changed(fEngine, const_cast<char*>(path));
}

bool EngineHost::AddSubscriber(plugin_descriptor* descriptor, int32 chain, uint32 position) {
    // AddSubscriber is looked up by signature as well as by name, since the name alone would not
    // pick one overload.
    return TEST_ENGINE_OVERLOAD(AddSubscriber, bool(plugin_descriptor*, int32, uint32))(fEngine, descriptor,
                                                                                        chain, position);
}

bool EngineHost::RemoveSubscriber(int32 chain, uint32 position) {
    return TEST_ENGINE_METHOD(RemoveSubscriber)(fEngine, chain, position);
}

subscriber_list* EngineHost::RemoveInternalSubscriber(int32 chain, uint32 position) {
    // As a frame calls it: under the data lock, which the panel's readers
    // (a refill counting the chain) take on their own thread.
    const sem_id dataLock = FFTVisualInspector::DataLock(fEngine);
    // Released below only if acquired: a release without an acquire would raise the count and let
    // two holders in.
    const bool locked = acquire_sem(dataLock) == B_OK;
    subscriber_list* successor = TEST_ENGINE_METHOD(RemoveInternalSubscriber)(fEngine, chain, position);
    if (locked)
        release_sem(dataLock);
    return successor;
}

plugin_descriptor* EngineHost::GetSubscriber(int32 chain, int32 position) {
    return TEST_ENGINE_METHOD(GetSubscriber)(fEngine, chain, position);
}

int32 EngineHost::GetSubscriberCount(int32 chain) {
    return TEST_ENGINE_METHOD(GetSubscriberCount)(fEngine, chain);
}

BView* EngineHost::GetConfigure(int32 chain, uint32 position) {
    return TEST_ENGINE_METHOD(GetConfigure)(fEngine, chain, position);
}

bool EngineHost::HasConfigure(int32 chain, uint32 position) {
    return TEST_ENGINE_METHOD(HasConfigure)(fEngine, chain, position);
}

plugin_descriptor* EngineHost::GetPlugin(int32 position) {
    return TEST_ENGINE_METHOD(GetPlugin)(fEngine, position);
}

int32 EngineHost::GetPluginCount() {
    return TEST_ENGINE_METHOD(GetPluginCount)(fEngine);
}

void EngineHost::PseudoAddHandler(BHandler* handler) {
    TEST_ENGINE_METHOD(PseudoAddHandler)(fEngine, handler);
}

void EngineHost::PseudoRemoveHandler(BHandler* handler) {
    TEST_ENGINE_METHOD(PseudoRemoveHandler)(fEngine, handler);
}

BRect EngineHost::MiniBounds(int32 d) {
    return TEST_ENGINE_METHOD(MiniBounds)(fEngine, d);
}

plugin_descriptor* EngineHost::Plugin(const char* id, int which) {
    for (int32 i = 0; i < GetPluginCount(); i++) {
        plugin_descriptor* descriptor = GetPlugin(i);
        // The count goes down only on a matching id. With ids a, b, a and which = 1, the first a
        // lowers it to 0 and the second is returned.
        if (std::string(descriptor->id) == id && which-- == 0)
            return descriptor;
    }
    return nullptr;
}

std::vector<std::string> EngineHost::PluginIds() {
    std::vector<std::string> ids;
    for (int32 i = 0; i < GetPluginCount(); i++)
        ids.push_back(GetPlugin(i)->id);
    return ids;
}

namespace plugin_folder {

std::string Path(Folder where) {
    if (where == Folder::User) {
        const char* data = getenv("XDG_DATA_HOME");
        EXPECT_TRUE(data && data[0] == '/') << "the test environment sets XDG_DATA_HOME";
        return (fs::path(data ? data : "") / "vortaxis" / "FFT Plugins").string();
    }
    app_info info;
    // The folder's place comes from the program's own path, so an application object must exist:
    // /build/prog gives /build/FFT Plugins.
    EXPECT_TRUE(be_app && be_app->GetAppInfo(&info) == B_OK);
    return (fs::path(info.ref.path).parent_path() / "FFT Plugins").string();
}

void Clear(Folder where) {
    // Removing first drops files left by an earlier test; a missing folder is no error for
    // remove_all.
    Remove(where);
    fs::create_directories(Path(where));
}

void Place(const std::string& image, const std::string& nameInFolder, Folder where) {
    fs::copy_file(fs::path(VX_TEST_PLUGIN_DIR) / image, fs::path(Path(where)) / nameInFolder,
                  fs::copy_options::overwrite_existing);
}

void PlaceText(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text has left its buffer on
    // return.
    std::ofstream(fs::path(Path()) / name) << text;
}

void PlaceDirectory(const std::string& name) {
    fs::create_directories(fs::path(Path()) / name);
}

void PlacePipe(const std::string& name) {
    EXPECT_EQ(mkfifo((fs::path(Path()) / name).c_str(), 0644), 0) << name;
}

void Remove(Folder where) {
    fs::remove_all(Path(where));
}

} // namespace plugin_folder
