// An image file's symbols, for tests and benchmarks: what it exports, and the
// functions of a loaded image found through its static symbol table (.symtab),
// to call those it does not export. Header-only, so that both the
// test programs and the benchmark use it without a library of their own.
#pragma once

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace image_symbols {

// Calls visit(name, symbol) for every symbol of the sections of `type`
// (SHT_SYMTAB, SHT_DYNSYM) of the 64-bit ELF file at `path`. Nothing for a
// file that cannot be read or holds no such section.
template <typename Visit> void for_each_symbol(const char* path, uint32_t type, Visit visit) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.size() < sizeof(Elf64_Ehdr))
        return;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.data());
    if (header->e_shoff == 0 || header->e_shoff + header->e_shnum * sizeof(Elf64_Shdr) > file.size())
        return;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; i++) {
        if (sections[i].sh_type != type)
            continue;
        const char* names = file.data() + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file.data() + sections[i].sh_offset);
        for (size_t s = 0; s < sections[i].sh_size / sizeof(Elf64_Sym); s++)
            visit(names + symbols[s].st_name, symbols[s]);
    }
}

} // namespace image_symbols

// The names an image file defines for others (its dynamic symbol table).
inline std::set<std::string> exported_symbols(const char* path) {
    std::set<std::string> names;
    image_symbols::for_each_symbol(path, SHT_DYNSYM, [&](const char* name, const Elf64_Sym& symbol) {
        if (symbol.st_shndx != SHN_UNDEF && ELF64_ST_BIND(symbol.st_info) != STB_LOCAL)
            names.insert(name);
    });
    return names;
}

class ImageFunctions {
public:
    ImageFunctions() = default;

    // Reads the ELF file at `path`, which must be the file of the loaded image
    // that holds `anyAddress` (a symbol found with get_image_symbol). Empty
    // when the file cannot be read or the image was stripped.
    static ImageFunctions Read(const char* path, const void* anyAddress) {
        ImageFunctions image;
        Dl_info info;
        if (!anyAddress || !dladdr(anyAddress, &info))
            return image;
        image.fBase = reinterpret_cast<uintptr_t>(info.dli_fbase);
        image_symbols::for_each_symbol(path, SHT_SYMTAB, [&](const char* mangled, const Elf64_Sym& symbol) {
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0)
                return;
            int status = 0;
            char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
            image.fOffsets.emplace(status == 0 ? demangled : mangled, symbol.st_value);
            free(demangled);
        });
        return image;
    }

    bool Empty() const { return fOffsets.empty(); }

    // The address in the loaded image of the function with this demangled
    // name ("FFTVisual::GetPlugin(int)"), or null.
    void* Find(const std::string& demangled) const {
        const auto found = fOffsets.find(demangled);
        return found == fOffsets.end() ? nullptr : reinterpret_cast<void*>(fBase + found->second);
    }

private:
    std::unordered_map<std::string, uintptr_t> fOffsets;
    uintptr_t fBase = 0;
};
