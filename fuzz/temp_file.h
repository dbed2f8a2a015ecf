// A file of the fuzz input's bytes, for code that reads files by name. One
// folder per process, removed at exit; the name is given by the caller.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

inline const std::string& TempFolder() {
    static const std::string folder = [] {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vx-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            abort();
        return pattern;
    }();
    return folder;
}

// [fuzz thread] Writes `size` bytes to `path` in place of what was there.
inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        abort();
    if (size > 0 && fwrite(data, 1, size, file) != size)
        abort();
    fclose(file);
}

} // namespace fuzz
