// The functions of a loaded image found through its file's static symbol
// table (.symtab), for tests and benchmarks that call an image's internal
// functions: those the image does not export. Header-only, so that both the
// test programs and the benchmark use it without a library of their own.
#pragma once

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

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
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (file.size() < sizeof(Elf64_Ehdr))
            return image;
        const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.data());
        if (header->e_shoff == 0 || header->e_shoff + header->e_shnum * sizeof(Elf64_Shdr) > file.size())
            return image;
        const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + header->e_shoff);
        for (int i = 0; i < header->e_shnum; i++) {
            if (sections[i].sh_type != SHT_SYMTAB)
                continue;
            const char* names = file.data() + sections[sections[i].sh_link].sh_offset;
            const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file.data() + sections[i].sh_offset);
            for (size_t s = 0; s < sections[i].sh_size / sizeof(Elf64_Sym); s++) {
                if (ELF64_ST_TYPE(symbols[s].st_info) != STT_FUNC || symbols[s].st_value == 0)
                    continue;
                const char* mangled = names + symbols[s].st_name;
                int status = 0;
                char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
                image.fOffsets.emplace(status == 0 ? demangled : mangled, symbols[s].st_value);
                free(demangled);
            }
        }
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
