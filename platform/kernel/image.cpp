// Add-on images on the dynamic loader. Symbols are looked up in the image
// itself only, not in the libraries it depends on, and by kind (code or data).

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/kernel/elf_check.h"
#include "platform/kernel/image.h"
#include "platform/kernel/image_probe.h"

namespace {

struct ImageRegistry {
    std::mutex lock;
    std::unordered_map<image_id, void*> handles;
    image_id nextId = 1;
};

ImageRegistry& registry() {
    static ImageRegistry* instance = new ImageRegistry;
    return *instance;
}

void* handle_of(image_id image) {
    ImageRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    auto it = reg.handles.find(image);
    return it == reg.handles.end() ? nullptr : it->second;
}

bool kind_matches(unsigned char elfType, int32 symbolType) {
    const bool code = elfType == STT_FUNC || elfType == STT_GNU_IFUNC;
    const bool data = elfType == STT_OBJECT || elfType == STT_COMMON || elfType == STT_TLS;
    switch (symbolType) {
    case B_SYMBOL_TYPE_TEXT:
        return code;
    case B_SYMBOL_TYPE_DATA:
        return data;
    default:
        return true;
    }
}

thread_local std::string tRefusal;

image_id Refuse(image_id status, std::string why) {
    tRefusal = std::move(why);
    return status;
}

} // namespace

const char* image_load_refusal() {
    return tRefusal.c_str();
}

image_id load_add_on(const char* given) {
    tRefusal.clear();
    if (!given)
        return Refuse(B_BAD_VALUE, "no path given");
    // The file named, never a search: dlopen takes a name without a slash as
    // a library to look for along the library path.
    const std::string named = strchr(given, '/') != nullptr ? given : std::string("./") + given;
    const char* path = named.c_str();
    struct stat info;
    if (stat(path, &info) != 0)
        return Refuse(B_ENTRY_NOT_FOUND, strerror(errno));
    if (S_ISDIR(info.st_mode))
        return Refuse(B_IS_A_DIRECTORY, "it is a folder");
    // A pipe or a device would block the loader's open() for ever.
    if (!S_ISREG(info.st_mode))
        return Refuse(B_NOT_AN_EXECUTABLE, "not a regular file");
    if (info.st_size == 0)
        return Refuse(B_NOT_AN_EXECUTABLE, "the file is empty");
    // A cut-off or corrupted image would crash the loader rather than be
    // refused by it: the headers are checked here, the rest in a child.
    if (check_elf_image(path) != B_OK)
        return Refuse(B_NOT_AN_EXECUTABLE, "not a whole shared object for this machine (not ELF, another "
                                           "machine's, or cut off)");
    std::string why;
    if (probe_image_load(path, &why) != B_OK)
        return Refuse(B_NOT_AN_EXECUTABLE, why);
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        return Refuse(B_NOT_AN_EXECUTABLE, error != nullptr ? error : "the loader refuses it");
    }
    ImageRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    while (reg.handles.count(reg.nextId))
        reg.nextId = reg.nextId == INT32_MAX ? 1 : reg.nextId + 1;
    image_id id = reg.nextId;
    reg.nextId = reg.nextId == INT32_MAX ? 1 : reg.nextId + 1;
    reg.handles.emplace(id, handle);
    return id;
}

status_t unload_add_on(image_id image) {
    void* handle;
    {
        ImageRegistry& reg = registry();
        std::lock_guard guard(reg.lock);
        auto it = reg.handles.find(image);
        if (it == reg.handles.end())
            return B_BAD_IMAGE_ID;
        handle = it->second;
        reg.handles.erase(it);
    }
    return dlclose(handle) == 0 ? B_OK : B_ERROR;
}

status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location) {
    if (!name || !location)
        return B_BAD_VALUE;
    void* handle = handle_of(image);
    if (!handle)
        return B_BAD_IMAGE_ID;
    dlerror();
    void* address = dlsym(handle, name);
    if (!address)
        return B_MISSING_SYMBOL;
    // dlsym also searches the image's dependencies; only the image's own
    // symbols count.
    link_map* own = nullptr;
    link_map* found = nullptr;
    void* symbolEntry = nullptr;
    Dl_info where;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &own) == 0 &&
        dladdr1(address, &where, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) != 0 && found != own)
        return B_MISSING_SYMBOL;
    if (dladdr1(address, &where, &symbolEntry, RTLD_DL_SYMENT) != 0 && symbolEntry &&
        where.dli_saddr == address &&
        !kind_matches(ELF64_ST_TYPE(static_cast<const ElfW(Sym)*>(symbolEntry)->st_info), symbolType))
        return B_MISSING_SYMBOL;
    *location = address;
    return B_OK;
}
