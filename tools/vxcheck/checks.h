// The checks of one image, in the order the child process runs them. Each
// writes one PASS or FAIL line per check through report.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/plugin_interface.h"
#include "platform/kernel/image.h"

namespace vxcheck {

struct CheckOptions {
    int32_t budgetMs = 2000;   // every call into the plug-in
    int32_t cycles = 200;      // instantiate and destroy one after the other
    int32_t framesPerMode = 3; // direct calls per cell thread for each space, size and mode
    uint32_t seed = 1;
};

// One descriptor the engine would offer, with the name the report uses for it.
struct CheckedPlugin {
    plugin_descriptor* descriptor = nullptr;
    std::string label; // "plug-in 'fft-vivodadidid'"
};

struct CheckedImage {
    std::string path;
    image_id image = -1;
    const void* base = nullptr;         // where the loader mapped the image
    std::vector<CheckedPlugin> plugins; // those fit for the instance checks
};

// The file, the load, the entry, the descriptor list and every descriptor's
// words, strings, flag and entries. False when nothing further can be checked.
bool CheckImage(const std::string& path, CheckedImage* image);

// One instance: the table's words and slots. False when the plug-in cannot
// be driven.
bool CheckTable(const CheckedImage& image, const CheckedPlugin& plugin);

// Instantiate and destroy, many times: every call answers in time, and each
// destroy gives back the threads and the memory.
void CheckLifecycle(const CheckedPlugin& plugin, const CheckOptions& options);

// 64 cell threads drive screen_modified and direct in every colour space,
// picture size and split while a separate-window thread drives window_filter:
// answers, writes outside the region, time; then every instance is destroyed.
void CheckDrive(const CheckedPlugin& plugin, const CheckOptions& options);

// [any thread] Reads `size` bytes at `address` without faulting; false when
// they are not all readable.
bool ReadMemory(const void* address, void* out, size_t size);
// [any thread] The address lies in the image mapped at `base`.
bool InImage(const void* address, const void* base);

} // namespace vxcheck
