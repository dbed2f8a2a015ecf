#include "host/audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace vxplay {

namespace {

constexpr sf_count_t kChunkFrames = 4096;

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

int16 FullScale(float value) {
    if (std::isnan(value))
        return 0;
    return int16(std::clamp(std::nearbyint(value * 32767.0f), -32768.0f, 32767.0f));
}

// Averages one frame of `channels` values; the mean of int16 values is
// itself in range, so only the rounding needs care.
int16 MixDown(const int16* frame, int channels) {
    int64 sum = 0;
    for (int c = 0; c < channels; c++)
        sum += frame[c];
    return int16(std::lround(double(sum) / channels));
}

void AppendStereo(const int16* frames, sf_count_t count, int channels, std::vector<int16>& out) {
    for (sf_count_t i = 0; i < count; i++) {
        const int16* frame = frames + i * channels;
        int16 left, right;
        if (channels == 1) {
            left = right = frame[0];
        } else if (channels == 2) {
            left = frame[0];
            right = frame[1];
        } else {
            left = right = MixDown(frame, channels);
        }
        out.push_back(left);
        out.push_back(right);
    }
}

// libsndfile hands out float data unscaled when asked for shorts (a float
// file would play as silence), so such files are read as floats and scaled
// here.
bool HoldsFloats(const SF_INFO& info) {
    int subtype = info.format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

sf_count_t ReadChunk(SNDFILE* file, const SF_INFO& info, std::vector<int16>& shorts,
                     std::vector<float>& floats) {
    if (!HoldsFloats(info))
        return sf_readf_short(file, shorts.data(), kChunkFrames);
    sf_count_t got = sf_readf_float(file, floats.data(), kChunkFrames);
    for (sf_count_t i = 0; i < got * info.channels; i++)
        shorts[i] = FullScale(floats[i]);
    return got;
}

// An open file and the descriptor under it. The descriptor stays ours (libsndfile
// is told not to close it) so that it is closed exactly once whatever fails.
struct OpenFile {
    int fd = -1;
    SNDFILE* file = nullptr;

    ~OpenFile() {
        if (file != nullptr)
            sf_close(file);
        if (fd >= 0)
            close(fd);
    }
};

// Opens the file ourselves first, so that a missing or unreadable file gets
// the system's reason rather than libsndfile's guess.
bool OpenForDecoding(const std::string& path, OpenFile& open_file, SF_INFO& info, std::string& error) {
    // Without O_NONBLOCK, opening a pipe nobody writes would wait for ever;
    // on a regular file it changes nothing.
    open_file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (open_file.fd < 0) {
        error = "cannot open " + Quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (fstat(open_file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "cannot open " + Quoted(path) + ": " +
                (S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        return false;
    }
    info = SF_INFO{};
    open_file.file = sf_open_fd(open_file.fd, SFM_READ, &info, SF_FALSE);
    if (open_file.file == nullptr) {
        error = "cannot open " + Quoted(path) + ": not a readable sound file (" + sf_strerror(nullptr) + ")";
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        error = "cannot open " + Quoted(path) + ": it has no channels or no sample rate";
        return false;
    }
    return true;
}

} // namespace

bool DecodeAudioFile(const std::string& path, DecodedAudio& audio, std::string& error) {
    audio = DecodedAudio{};
    OpenFile open_file;
    SF_INFO info;
    if (!OpenForDecoding(path, open_file, info, error))
        return false;
    SNDFILE* file = open_file.file;
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

    DecodedAudio decoded;
    decoded.sampleRate = info.samplerate;
    if (info.frames > 0 && info.frames < (int64(1) << 31))
        decoded.samples.reserve(size_t(info.frames) * 2);
    std::vector<int16> shorts(size_t(kChunkFrames) * info.channels);
    std::vector<float> floats(HoldsFloats(info) ? shorts.size() : 0);
    sf_count_t got;
    while ((got = ReadChunk(file, info, shorts, floats)) > 0)
        AppendStereo(shorts.data(), got, info.channels, decoded.samples);

    if (sf_error(file) != SF_ERR_NO_ERROR) {
        error = "cannot decode " + Quoted(path) + ": " + sf_strerror(file);
        return false;
    }
    audio = std::move(decoded);
    return true;
}

} // namespace vxplay
