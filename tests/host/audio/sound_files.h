// Helpers for tests that need real sound files: a scratch folder and writers.
#pragma once

#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace vxplay::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-audio-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        fPath = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    std::string operator/(const std::string& name) const { return (fPath / name).string(); }

private:
    std::filesystem::path fPath;
};

// Writes interleaved frames with libsndfile; false when it cannot.
template <typename Sample>
bool WriteSoundFile(const std::string& path, int format, int channels, int rate,
                    const std::vector<Sample>& values) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    sf_count_t frames = sf_count_t(values.size()) / channels;
    sf_count_t written;
    if constexpr (std::is_same_v<Sample, short>)
        written = sf_writef_short(file, values.data(), frames);
    else if constexpr (std::is_same_v<Sample, float>)
        written = sf_writef_float(file, values.data(), frames);
    else
        written = sf_writef_double(file, values.data(), frames);
    return sf_close(file) == 0 && written == frames;
}

} // namespace vxplay::testing
