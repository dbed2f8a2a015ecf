#include "host/audio/audio_file.h"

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

// The highest rate any sound card or format in use plays (768 kHz); a header
// that says more is broken, and the engine's blocks would last no time.
constexpr int kMaxSampleRate = 768000;

// Frames reserved up front at most: a forged header may announce billions,
// and the decoding grows the buffer past this as the sound really comes.
constexpr sf_count_t kMaxReservedFrames = sf_count_t(1) << 22;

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

void ToStereo(const int16* frames, sf_count_t count, int channels, int16* out) {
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
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
}

// libsndfile hands out float data unscaled when asked for shorts (a float
// file would play as silence), so such files are read as floats and scaled
// here.
bool HoldsFloats(const SF_INFO& info) {
    int subtype = info.format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

// A file open for decoding, and the descriptor under it. The descriptor stays
// ours (libsndfile is told not to close it) so that it is closed exactly once
// whatever fails.
class SndfileStream final : public SoundStream {
public:
    ~SndfileStream() override {
        if (fFile != nullptr)
            sf_close(fFile);
        if (fFd >= 0)
            close(fFd);
    }

    // Opens the file ourselves first, so that a missing or unreadable file
    // gets the system's reason rather than libsndfile's guess.
    bool Open(const std::string& path, std::string& error) {
        fPath = path;
        // Without O_NONBLOCK, opening a pipe nobody writes would wait for
        // ever; on a regular file it changes nothing.
        fFd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fFd < 0) {
            error = "cannot open " + Quoted(path) + ": " + std::strerror(errno);
            return false;
        }
        struct stat status {};
        if (fstat(fFd, &status) != 0 || !S_ISREG(status.st_mode)) {
            error = "cannot open " + Quoted(path) + ": " +
                    (S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file");
            return false;
        }
        fInfo = SF_INFO{};
        fFile = sf_open_fd(fFd, SFM_READ, &fInfo, SF_FALSE);
        if (fFile == nullptr) {
            std::string why = sf_strerror(nullptr);
            // libsndfile's guess for a stream it could not seek in; here the
            // file is a regular one, too short or malformed.
            if (why.find("pipe") != std::string::npos)
                why = "too short or malformed";
            error = "cannot open " + Quoted(path) + ": not a readable sound file (" + why + ")";
            return false;
        }
        if (fInfo.channels < 1 || fInfo.samplerate < 1) {
            error = "cannot open " + Quoted(path) + ": it has no channels or no sample rate";
            return false;
        }
        if (fInfo.samplerate > kMaxSampleRate) {
            error = "cannot open " + Quoted(path) + ": its sample rate of " +
                    std::to_string(fInfo.samplerate) + " Hz is beyond any sound's (at most " +
                    std::to_string(kMaxSampleRate) + " Hz)";
            return false;
        }
        sf_command(fFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        fShorts.resize(size_t(kChunkFrames) * fInfo.channels);
        fFloats.resize(HoldsFloats(fInfo) ? fShorts.size() : 0);
        return true;
    }

    int32 SampleRate() const override { return fInfo.samplerate; }
    int64 FrameCount() const override {
        return fInfo.frames > 0 && fInfo.frames < kUnknownLength ? fInfo.frames : kUnknownLength;
    }
    std::string Title() const override { return Tag(SF_STR_TITLE); }
    std::string Tag(int which) const {
        const char* text = sf_get_string(fFile, which);
        return text != nullptr ? text : "";
    }

    int64 Read(int16* out, int64 frames, std::string& error) override {
        sf_count_t want = std::min<sf_count_t>(frames, kChunkFrames);
        sf_count_t got;
        if (!HoldsFloats(fInfo)) {
            got = sf_readf_short(fFile, fShorts.data(), want);
        } else {
            got = sf_readf_float(fFile, fFloats.data(), want);
            for (sf_count_t i = 0; i < got * fInfo.channels; i++)
                fShorts[i] = FullScale(fFloats[i]);
        }
        if (got > 0) {
            ToStereo(fShorts.data(), got, fInfo.channels, out);
            return got;
        }
        if (sf_error(fFile) != SF_ERR_NO_ERROR) {
            error = "cannot decode " + Quoted(fPath) + ": " + sf_strerror(fFile);
            return -1;
        }
        return 0;
    }

private:
    std::string fPath;
    int fFd = -1;
    SNDFILE* fFile = nullptr;
    SF_INFO fInfo{};
    std::vector<int16> fShorts;
    std::vector<float> fFloats;
};

std::unique_ptr<SndfileStream> OpenFile(const std::string& path, std::string& error) {
    auto stream = std::make_unique<SndfileStream>();
    if (!stream->Open(path, error))
        return nullptr;
    return stream;
}

} // namespace

std::unique_ptr<SoundStream> OpenSoundFile(const std::string& path, std::string& error) {
    return OpenFile(path, error);
}

bool CheckSoundFile(const std::string& path, SoundFileInfo& info, std::string& error) {
    std::unique_ptr<SndfileStream> stream = OpenFile(path, error);
    if (stream == nullptr)
        return false;
    info.sampleRate = stream->SampleRate();
    info.frames = stream->FrameCount();
    info.title = stream->Title();
    info.artist = stream->Tag(SF_STR_ARTIST);
    std::vector<int16> start(size_t(kChunkFrames) * 2);
    return stream->Read(start.data(), kChunkFrames, error) >= 0;
}

bool DecodeAudioFile(const std::string& path, DecodedAudio& audio, std::string& error) {
    audio = DecodedAudio{};
    std::unique_ptr<SndfileStream> stream = OpenFile(path, error);
    if (stream == nullptr)
        return false;
    DecodedAudio decoded;
    decoded.sampleRate = stream->SampleRate();
    decoded.samples.reserve(size_t(std::clamp<int64>(stream->FrameCount(), 0, kMaxReservedFrames)) * 2);
    std::vector<int16> chunk(size_t(kChunkFrames) * 2);
    int64 got;
    while ((got = stream->Read(chunk.data(), kChunkFrames, error)) > 0)
        decoded.samples.insert(decoded.samples.end(), chunk.begin(), chunk.begin() + got * 2);
    if (got < 0)
        return false;
    audio = std::move(decoded);
    return true;
}

} // namespace vxplay
