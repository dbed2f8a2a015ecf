/*
 * Loads the engine image on the first Get() and keeps it, its plug-in list and its functions for
 * the rest of the process.
 */
#include "tests/engine/EngineImage.h"

EngineImage& EngineImage::Get() {
    static EngineImage* image = new EngineImage;
    return *image;
}

EngineImage::EngineImage() {
    fImage = load_add_on(VX_ENGINE_IMAGE);
    if (fImage < 0)
        return;
    void* entry = nullptr;
    if (get_image_symbol(fImage, VX_GET_PLUGIN_LIST_SYMBOL, B_SYMBOL_TYPE_TEXT, &entry) != B_OK)
        return;
    fList = reinterpret_cast<vx_get_plugin_list_func>(entry)();
    fFunctions = ImageFunctions::Read(VX_ENGINE_IMAGE, entry);
}
