#include "host/player/engine_image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/kernel/image_probe.h"

namespace vxplay {

namespace {

// Why load_add_on refused `path`, in the loader's own words where it has any.
std::string LoadFailure(const std::string& path, image_id result) {
    switch (result) {
    case B_ENTRY_NOT_FOUND:
        return "no such file";
    case B_IS_A_DIRECTORY:
        return "it is a folder";
    default:
        break;
    }
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return "not a regular file";
    const char* reason = image_load_refusal();
    return *reason != '\0' ? reason : "not a loadable image";
}

} // namespace

std::string EngineBesidePlayer() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "vortaxis";
    return (self.parent_path() / "vortaxis").string();
}

std::unique_ptr<EngineImage> EngineImage::Load(const std::string& path, std::string& error) {
    std::string named = "the engine image '" + path + "'";
    image_id image = load_add_on(path.c_str());
    if (image < 0) {
        error = "cannot load " + named + ": " + LoadFailure(path, image);
        return nullptr;
    }
    void* entry = nullptr;
    if (get_image_symbol(image, VX_GET_PLUGIN_LIST_SYMBOL, B_SYMBOL_TYPE_TEXT, &entry) != B_OK ||
        entry == nullptr) {
        unload_add_on(image);
        error = named + " has no " VX_GET_PLUGIN_LIST_SYMBOL;
        return nullptr;
    }
    plugin_descriptor** list = reinterpret_cast<vx_get_plugin_list_func>(entry)();
    if (list == nullptr || list[0] == nullptr || list[0]->instantiate == nullptr ||
        list[0]->destroy == nullptr) {
        unload_add_on(image);
        error = named + " offers no plug-in to instantiate";
        return nullptr;
    }
    return std::unique_ptr<EngineImage>(new EngineImage(path, image, list[0]));
}

} // namespace vxplay
