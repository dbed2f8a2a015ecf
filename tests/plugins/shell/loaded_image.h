// A visual plug-in image loaded from "FFT Plugins" in the build tree, as the
// engine loads it, with its one descriptor and table.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "interface/plugin_interface.h"
#include "platform/kernel/image.h"

namespace shell_test {

inline std::string PluginPath(const char* image) {
    const char* bin = std::getenv("VX_BIN_DIR");
    return std::string(bin ? bin : "bin") + "/FFT Plugins/" + image;
}

class LoadedImage {
public:
    explicit LoadedImage(const char* image) {
        fImage = load_add_on(PluginPath(image).c_str());
        if (fImage < 0)
            return;
        void* entry = nullptr;
        if (get_image_symbol(fImage, VX_GET_PLUGIN_LIST_SYMBOL, B_SYMBOL_TYPE_TEXT, &entry) == B_OK)
            fList = reinterpret_cast<vx_get_plugin_list_func>(entry)();
    }
    ~LoadedImage() {
        if (fImage >= 0)
            unload_add_on(fImage);
    }
    LoadedImage(const LoadedImage&) = delete;
    LoadedImage& operator=(const LoadedImage&) = delete;

    image_id Image() const { return fImage; }
    plugin_descriptor** List() const { return fList; }
    plugin_descriptor* Descriptor() const { return fList ? fList[0] : nullptr; }

    // One instance: its table and instance pointer.
    struct Made {
        visual_ops* ops = nullptr;
        void* data = nullptr;
    };
    Made Instantiate() const {
        Made made;
        made.ops = Descriptor()->instantiate(&made.data, nullptr, nullptr, 0, nullptr);
        return made;
    }
    void Destroy(const Made& made) const { Descriptor()->destroy(made.ops, made.data); }

private:
    image_id fImage = -1;
    plugin_descriptor** fList = nullptr;
};

} // namespace shell_test
