#include "host/player/engine_instance.h"

#include <vector>

namespace vxplay {

std::unique_ptr<EngineInstance> EngineInstance::Make(plugin_descriptor* descriptor, std::string& error) {
    void* data = nullptr;
    visual_ops* ops = descriptor->instantiate(&data, nullptr, nullptr, 0, nullptr);
    if (ops == nullptr || ops->filter == nullptr) {
        if (ops != nullptr || data != nullptr)
            descriptor->destroy(ops, data);
        error = std::string("the engine '") + (descriptor->name ? descriptor->name : "?") +
                "' could not be instantiated";
        return nullptr;
    }
    // The host sees the first seven words of the table only.
    return std::unique_ptr<EngineInstance>(
        new EngineInstance(descriptor, reinterpret_cast<visual_ops_host*>(ops), data));
}

EngineInstance::~EngineInstance() {
    Destroy();
}

int32 EngineInstance::Filter(short* samples, int32 count) {
    return fOps->filter(fData, samples, count, nullptr);
}

void EngineInstance::FileChanged(const std::string& path) {
    if (fOps->file_changed == nullptr)
        return;
    // The entry takes a char*; it gets a copy it may not keep.
    std::vector<char> copy(path.begin(), path.end());
    copy.push_back('\0');
    fOps->file_changed(fData, copy.data());
}

void EngineInstance::Configure() {
    if (fOps->configure != nullptr && !fDestroyed.load())
        fOps->configure(fData);
}

void EngineInstance::Destroy() {
    if (fDestroyed.exchange(true))
        return;
    fDescriptor->destroy(reinterpret_cast<visual_ops*>(fOps), fData);
}

} // namespace vxplay
