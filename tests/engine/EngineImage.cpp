#include "tests/engine/EngineImage.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>

namespace {

// The defined functions of an ELF file's static symbol table, demangled.
std::vector<std::pair<std::string, uintptr_t>> read_functions(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::pair<std::string, uintptr_t>> functions;
    if (file.size() < sizeof(Elf64_Ehdr))
        return functions;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; i++) {
        if (sections[i].sh_type != SHT_SYMTAB)
            continue;
        const char* names = file.data() + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file.data() + sections[i].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t s = 0; s < count; s++) {
            if (ELF64_ST_TYPE(symbols[s].st_info) != STT_FUNC || symbols[s].st_value == 0)
                continue;
            const char* mangled = names + symbols[s].st_name;
            int status = 0;
            char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
            functions.emplace_back(status == 0 ? demangled : mangled, symbols[s].st_value);
            free(demangled);
        }
    }
    return functions;
}

} // namespace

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
    Dl_info info;
    if (dladdr(entry, &info))
        fBase = reinterpret_cast<uintptr_t>(info.dli_fbase);
    fFunctions = read_functions(VX_ENGINE_IMAGE);
}

void* EngineImage::Function(const std::string& demangled) const {
    for (const auto& [name, value] : fFunctions) {
        if (name == demangled)
            return reinterpret_cast<void*>(fBase + value);
    }
    ADD_FAILURE() << "the engine image has no function " << demangled;
    abort();
}
