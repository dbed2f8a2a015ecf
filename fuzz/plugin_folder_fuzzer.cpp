// The plug-in folder's loading on any file contents: a truncated or corrupted
// image in "FFT Plugins" is walked, loaded and searched for its entry exactly
// as the engine's loader does (the folder through the storage kit, the image
// through the kernel's add-on calls) and must be refused or loaded, never
// crash the loader. The entry of an image that loads is not called: code from
// a corrupted image does whatever its bytes say, in the engine as here.

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/temp_file.h"
#include "interface/plugin_interface.h"
#include "platform/kernel/image.h"
#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        const std::string path = fuzz::TempFolder() + "/FFT Plugins";
        mkdir(path.c_str(), 0700);
        return path;
    }();
    fuzz::WriteFile(folder + "/image", data, size);

    BDirectory directory(folder.c_str());
    const int32 entries = directory.CountEntries();
    FUZZ_CHECK(entries == 1, "%d entries in a folder of one file", int(entries));
    for (int32 i = 0; i < entries; i++) {
        BEntry entry;
        directory.GetNextEntry(&entry, false);
        BPath path(&entry);
        const image_id image = load_add_on(path.Path() ? path.Path() : "");
        if (image < 0)
            continue;
        void* function = nullptr;
        const status_t found =
            get_image_symbol(image, VX_GET_PLUGIN_LIST_SYMBOL, B_SYMBOL_TYPE_TEXT, &function);
        FUZZ_CHECK(found != B_OK || function != nullptr, "the entry was found at null");
        FUZZ_CHECK(unload_add_on(image) == B_OK, "a loaded image does not unload");
    }
    return 0;
}
