// Sound for the desktop tests whose picture keeps changing, so that a still
// picture says the player paused.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/host/audio/sound_files.h"

namespace vxtest {

// `seconds` of a mono sweep at 8 kHz whose loudness jumps; false when it
// cannot be written.
inline bool WriteChangingMusic(const std::string& path, double seconds) {
    const int rate = 8000;
    std::vector<short> music(size_t(seconds * rate));
    for (size_t i = 0; i < music.size(); i++)
        music[i] = short(12000 * std::sin(double(i) * (0.05 + double(i % 40000) / 4e5)) *
                         ((i / 1500) % 2 ? 1 : 0.3));
    return vxplay::testing::WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, rate, music);
}

} // namespace vxtest
