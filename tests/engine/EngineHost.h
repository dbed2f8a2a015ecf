// One engine, driven as the host player drives it, plus the engine's chain
// operations for the tests (the control panel's calls).
#pragma once

#include <string>
#include <vector>

#include "tests/engine/EngineImage.h"

class BHandler;

class EngineHost {
public:
    // [test thread] instantiate through the image's descriptor.
    EngineHost();
    // Destroys the engine unless the test already did.
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    FFTVisual* Engine() const { return fEngine; }
    visual_ops_host* Ops() const { return fOps; }

    int32 Filter(const int16* samples, int32 count);
    int32 Filter(const std::vector<int16>& block) { return Filter(block.data(), int32(block.size())); }
    void FileChanged(const char* path);
    void Destroy();

    bool AddSubscriber(plugin_descriptor* descriptor, int32 chain, uint32 position);
    bool RemoveSubscriber(int32 chain, uint32 position);
    subscriber_list* RemoveInternalSubscriber(int32 chain, uint32 position);
    plugin_descriptor* GetSubscriber(int32 chain, int32 position);
    int32 GetSubscriberCount(int32 chain);
    BView* GetConfigure(int32 chain, uint32 position);
    bool HasConfigure(int32 chain, uint32 position);
    plugin_descriptor* GetPlugin(int32 position);
    int32 GetPluginCount();
    void PseudoAddHandler(BHandler* handler);
    void PseudoRemoveHandler(BHandler* handler);
    BRect MiniBounds(int32 d);

    // The available plug-in with this id (the which-th of several), or null.
    plugin_descriptor* Plugin(const char* id, int which = 0);
    // Ids of the available list, in order.
    std::vector<std::string> PluginIds();

private:
    FFTVisual* fEngine = nullptr;
    visual_ops_host* fOps = nullptr;
};

// "FFT Plugins" beside the running test program, filled by each test before it
// makes an engine.
namespace plugin_folder {
std::string Path();
// Empties (or makes) the folder.
void Clear();
// Copies a test image (a file of the tests' plug-in folder) into the folder.
void Place(const std::string& image, const std::string& nameInFolder);
void PlaceText(const std::string& name, const std::string& text);
void PlaceDirectory(const std::string& name);
// A named pipe that nobody writes: opening it to read would wait for ever.
void PlacePipe(const std::string& name);
void Remove();
} // namespace plugin_folder

// The recording image's file name in the tests' plug-in folder.
constexpr const char* kRecordingImage = "engine_test_recorder";
