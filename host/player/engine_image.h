// Finding and loading the engine image, the way the host player does: the
// image `vortaxis` beside the player (or wherever --engine says), its
// exported get_plugin_list and the descriptor it offers.
#pragma once

#include <memory>
#include <string>

#include "interface/plugin_interface.h"
#include "platform/kernel/image.h"

namespace vxplay {

// [any thread] "vortaxis" in the folder of the running program's file.
std::string EngineBesidePlayer();

class EngineImage {
public:
    // [host thread] Loads the image at `path` and takes the first descriptor
    // of its list. On failure answers null with one line naming the path in
    // `error`: the file is missing or cannot be loaded, has no
    // get_plugin_list, or offers no descriptor. Nothing stays loaded then.
    static std::unique_ptr<EngineImage> Load(const std::string& path, std::string& error);

    // The image stays loaded for the life of the process, as the engine keeps
    // its plug-ins' images: platform threads may still be winding down
    // through its code when the player lets go of it.
    ~EngineImage() = default;
    EngineImage(const EngineImage&) = delete;
    EngineImage& operator=(const EngineImage&) = delete;

    const std::string& Path() const { return fPath; }
    // The engine's descriptor, static data of the image.
    plugin_descriptor* Descriptor() const { return fDescriptor; }
    image_id Image() const { return fImage; }

private:
    EngineImage(std::string path, image_id image, plugin_descriptor* descriptor)
        : fPath(std::move(path)), fImage(image), fDescriptor(descriptor) {}

    std::string fPath;
    image_id fImage;
    plugin_descriptor* fDescriptor;
};

} // namespace vxplay
