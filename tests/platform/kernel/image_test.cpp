#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/image.h"
#include "platform/kernel/image_probe.h"

namespace {

TEST(ImageTest, LoadsImageAndFindsItsSymbols) {
    image_id image = load_add_on(VX_TEST_ADDON);
    ASSERT_GT(image, 0);
    void* address = nullptr;
    ASSERT_EQ(get_image_symbol(image, "test_addon_answer", B_SYMBOL_TYPE_TEXT, &address), B_OK);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)(int)>(address)(20), 41);
    ASSERT_EQ(get_image_symbol(image, "test_addon_datum", B_SYMBOL_TYPE_DATA, &address), B_OK);
    EXPECT_EQ(*static_cast<int*>(address), 42);

    // A second load is a second id for the same image.
    image_id again = load_add_on(VX_TEST_ADDON);
    ASSERT_GT(again, 0);
    EXPECT_NE(again, image);
    EXPECT_EQ(unload_add_on(again), B_OK);
    EXPECT_EQ(unload_add_on(image), B_OK);
    EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
    EXPECT_EQ(get_image_symbol(image, "test_addon_answer", B_SYMBOL_TYPE_TEXT, &address), B_BAD_IMAGE_ID);
}

struct MissingCase {
    const char* symbol;
    int32 type;
};

class MissingSymbolTest : public ::testing::TestWithParam<MissingCase> {};

// Absent names, symbols of the wrong kind, and symbols that only the image's
// dependencies define are all missing from the image.
TEST_P(MissingSymbolTest, AnswersMissingSymbol) {
    image_id image = load_add_on(VX_TEST_ADDON);
    ASSERT_GT(image, 0);
    void* address = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(get_image_symbol(image, GetParam().symbol, GetParam().type, &address), B_MISSING_SYMBOL);
    EXPECT_EQ(address, reinterpret_cast<void*>(0x1));
    unload_add_on(image);
}

INSTANTIATE_TEST_SUITE_P(Symbols, MissingSymbolTest,
                         ::testing::Values(MissingCase{"get_plugin_list", B_SYMBOL_TYPE_TEXT},
                                           MissingCase{"test_addon_datum", B_SYMBOL_TYPE_TEXT},
                                           MissingCase{"test_addon_answer", B_SYMBOL_TYPE_DATA},
                                           MissingCase{"malloc", B_SYMBOL_TYPE_TEXT}));

TEST(ImageTest, FilesThatAreNoImagesGiveNegativeIds) {
    char dir[] = "/tmp/vx_image_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string text = std::string(dir) + "/notes.txt";
    FILE* file = std::fopen(text.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not an image\n", file);
    std::fclose(file);

    EXPECT_LT(load_add_on(text.c_str()), 0);
    EXPECT_LT(load_add_on((std::string(dir) + "/missing").c_str()), 0);
    EXPECT_LT(load_add_on(dir), 0);
    // Refused without being opened: nobody writes the pipe.
    const std::string pipe = std::string(dir) + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_EQ(load_add_on(pipe.c_str()), B_NOT_AN_EXECUTABLE);
    std::remove(pipe.c_str());
    EXPECT_LT(load_add_on(nullptr), 0);
    std::remove(text.c_str());
    std::remove(dir);
}

// A cut-off image in "FFT Plugins" (a copy that broke off, a download not
// yet done) names segments past the end of its file: the loader would fault
// filling them. Such cuts are refused instead, and the whole file still loads.
TEST(ImageTest, ImagesCutShortAreRefusedWithoutACrash) {
    std::ifstream source(VX_TEST_ADDON, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 8192u);
    char dir[] = "/tmp/vx_image_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // Cuts through the headers and the loaded segments; a cut in the sections
    // after them (symbols for debuggers) leaves a loadable image. Where the
    // segments end depends on the compiler, so it is read from the image.
    Elf64_Ehdr header;
    memcpy(&header, whole.data(), sizeof header);
    size_t loadedEnd = 0;
    for (int i = 0; i < header.e_phnum; i++) {
        Elf64_Phdr segment;
        memcpy(&segment, whole.data() + header.e_phoff + size_t(i) * header.e_phentsize, sizeof segment);
        if (segment.p_type == PT_LOAD)
            loadedEnd = std::max<size_t>(loadedEnd, segment.p_offset + segment.p_filesz);
    }
    ASSERT_GT(loadedEnd, 4096u);
    ASSERT_LE(loadedEnd, whole.size());
    const size_t cuts[] = {4, 64, 2048, loadedEnd / 2, loadedEnd - 1, whole.size()};
    for (size_t cut : cuts) {
        const std::string path = std::string(dir) + "/cut-" + std::to_string(cut);
        std::ofstream(path, std::ios::binary).write(whole.data(), std::streamsize(cut));
        const image_id image = load_add_on(path.c_str());
        if (cut == whole.size()) {
            EXPECT_GE(image, 0) << "the whole image no longer loads";
            EXPECT_EQ(unload_add_on(image), B_OK);
        } else {
            EXPECT_LT(image, 0) << "an image cut at " << cut << " of " << whole.size() << " bytes loads";
        }
        std::remove(path.c_str());
    }
    std::remove(dir);
}

#if defined(__x86_64__)
// The test add-on with its relocations edited by `edit` (given each entry and
// the address of the destructor array), written to `path`.
void WriteEditedAddOn(const std::string& path,
                      const std::function<void(Elf64_Rela*, uint64_t finiArray)>& edit) {
    std::ifstream source(VX_TEST_ADDON, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr header;
    memcpy(&header, bytes.data(), sizeof(header));
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    memcpy(segments.data(), bytes.data() + header.e_phoff, segments.size() * sizeof(Elf64_Phdr));
    auto fileOffset = [&](uint64_t address) -> int64_t {
        for (const Elf64_Phdr& s : segments)
            if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz)
                return int64_t(address - s.p_vaddr + s.p_offset);
        return -1;
    };
    uint64_t rela = 0, relaSize = 0, finiArray = 0;
    for (const Elf64_Phdr& s : segments) {
        if (s.p_type != PT_DYNAMIC)
            continue;
        for (uint64_t at = s.p_offset; at + sizeof(Elf64_Dyn) <= s.p_offset + s.p_filesz;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            memcpy(&entry, bytes.data() + at, sizeof(entry));
            if (entry.d_tag == DT_RELA)
                rela = entry.d_un.d_ptr;
            if (entry.d_tag == DT_RELASZ)
                relaSize = entry.d_un.d_val;
            if (entry.d_tag == DT_FINI_ARRAY)
                finiArray = entry.d_un.d_ptr;
        }
    }
    const int64_t table = fileOffset(rela);
    ASSERT_GE(table, 0) << "the test add-on has no relocations to edit";
    ASSERT_NE(finiArray, 0u) << "the test add-on has no destructor array";
    for (uint64_t at = 0; at + sizeof(Elf64_Rela) <= relaSize; at += sizeof(Elf64_Rela)) {
        Elf64_Rela entry;
        memcpy(&entry, bytes.data() + table + at, sizeof(entry));
        edit(&entry, finiArray);
        memcpy(bytes.data() + table + at, &entry, sizeof(entry));
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Images whose headers are whole but whose relocations would crash the
// loader: symbols far past the symbol table (the crash comes while loading),
// or a destructor pointed into the image's headers (it comes while
// unloading, at the engine's end). Each is refused, and the process goes on.
TEST(ImageTest, ImagesWithCorruptedRelocationsAreRefusedWithoutACrash) {
    struct Case {
        const char* name;
        std::function<void(Elf64_Rela*, uint64_t)> edit;
    };
    const Case cases[] = {
        {"symbols past the table",
         [](Elf64_Rela* entry, uint64_t) { entry->r_info = ELF64_R_INFO(0x00fffff0u, R_X86_64_GLOB_DAT); }},
        {"a destructor into the headers",
         [](Elf64_Rela* entry, uint64_t finiArray) {
             if (entry->r_offset == finiArray)
                 entry->r_addend = 0x10;
         }},
    };
    char dir[] = "/tmp/vx_image_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const Case& c : cases) {
        const std::string path = std::string(dir) + "/corrupted";
        WriteEditedAddOn(path, c.edit);
        EXPECT_LT(load_add_on(path.c_str()), 0) << c.name;
        std::remove(path.c_str());
    }
    // The whole image still loads after the refusals.
    const image_id image = load_add_on(VX_TEST_ADDON);
    EXPECT_GE(image, 0);
    unload_add_on(image);
    std::remove(dir);
}
#endif

// Created by this process's exit handler: the load check's child must never
// run it, whatever the image does.
std::string gExitMark;

void MarkExit() {
    if (!gExitMark.empty())
        std::fclose(std::fopen(gExitMark.c_str(), "w"));
}

TEST(ImageProbeTest, AnImageThatExitsOrHangsIsRefusedInTimeAndNamedWhy) {
    char dir[] = "/tmp/vx_probe_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    gExitMark = std::string(dir) + "/exit handlers ran";
    std::atexit(&MarkExit);
    const struct {
        const char* path;
        status_t status;
        const char* says;
    } cases[] = {
        {VX_TEST_ADDON, B_OK, ""},
        {VX_EXIT_ADDON, B_NOT_AN_EXECUTABLE, "call exit()"},
        {VX_QUICK_EXIT_ADDON, B_NOT_AN_EXECUTABLE, "ends the process while loading"},
        {VX_HANGING_ADDON, B_NOT_AN_EXECUTABLE, "took longer than 1 s to load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        EXPECT_EQ(probe_image_load(c.path, &why, 1), c.status);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(access(gExitMark.c_str(), F_OK), -1) << "the child ran this process's exit handlers";
    }
    // load_add_on says the same.
    EXPECT_EQ(load_add_on(VX_EXIT_ADDON), B_NOT_AN_EXECUTABLE);
    EXPECT_NE(std::string(image_load_refusal()).find("call exit()"), std::string::npos)
        << image_load_refusal();
    gExitMark.clear();
    std::remove(dir);
}

// A bare file name is the file in the current folder, never a library found
// along the library path.
TEST(ImageTest, ABareFileNameLoadsThatFileAndNoLibraryOfTheSameName) {
    char dir[] = "/tmp/vx_image_name_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string copy = std::string(dir) + "/addon.so";
    {
        std::ifstream in(VX_TEST_ADDON, std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    char* before = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir), 0);
    const image_id image = load_add_on("addon.so");
    const image_id system = load_add_on("libm.so.6");
    EXPECT_EQ(chdir(before), 0);
    std::free(before);
    EXPECT_GE(image, 0) << image_load_refusal();
    EXPECT_LT(system, 0) << "a library of the system was loaded for a file that is not there";
    if (image >= 0)
        unload_add_on(image);
    if (system >= 0)
        unload_add_on(system);
    std::remove(copy.c_str());
    std::remove(dir);
}

} // namespace
