// One instance of the engine, driven through its host-facing table as the
// host player drives it.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "host/player/block_sink.h"
#include "interface/plugin_interface.h"
#include "platform/support/SupportDefs.h"

namespace vxplay {

class EngineInstance final : public BlockSink {
public:
    // [host thread] instantiate through `descriptor` (the window server and
    // the application object must be up: the engine makes its window and
    // finds "FFT Plugins" beside the player). Null with a message when the
    // engine made nothing.
    static std::unique_ptr<EngineInstance> Make(plugin_descriptor* descriptor, std::string& error);

    // [host thread] Destroys the engine unless Destroy() already did.
    ~EngineInstance() override;
    EngineInstance(const EngineInstance&) = delete;
    EngineInstance& operator=(const EngineInstance&) = delete;

    int32 Filter(short* samples, int32 count) override;
    void FileChanged(const std::string& path) override;

    // [any thread but the feeder's] The engine's configure: it opens the
    // control panel in a window of its own (and hands back no view). Does
    // nothing once the engine is destroyed.
    void Configure();

    // [host thread] The descriptor's destroy, once: the engine quits its
    // window and panels, which deletes it. Only after the feeder has stopped
    // and while nothing else calls the engine.
    void Destroy();

private:
    EngineInstance(plugin_descriptor* descriptor, visual_ops_host* ops, void* data)
        : fDescriptor(descriptor), fOps(ops), fData(data) {}

    plugin_descriptor* fDescriptor;
    visual_ops_host* fOps;
    void* fData;
    std::atomic<bool> fDestroyed{false};
};

} // namespace vxplay
