/*
 * Writes small sound files into a scratch folder, decodes them and compares the result with
 * samples worked out beforehand. Decoded sound is interleaved 16-bit stereo whatever the source
 * held, so the expected values are brought to two channels first. Lossless formats are compared
 * exactly, float data to within one step, and lossy formats only by rate, length and level. The
 * last two tests decode bad files and look at the message and at the samples left behind.
 */
#include "host/audio/audio_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "tests/host/audio/sound_files.h"

namespace vxplay {
namespace {

using testing::ScratchFolder;
using testing::WriteSoundFile;

// Distinct values per frame and channel, all multiples of 256 so that even an
// 8-bit file holds them exactly.
std::vector<short> Pattern(int frames, int channels) {
    // Frame 0 gives (0 - 128) * 256 = -32768 on the left and (101 - 128) * 256 = -6912 on the
    // right. Values stay between -32768 and 32512, so the cast loses nothing. As 37 is odd, a
    // channel repeats only after 256 frames.
    std::vector<short> values;
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            values.push_back(short(((i * 37 + c * 101) % 256 - 128) * 256));
    return values;
}

// Doubles mono samples onto both sides and passes stereo through, so mono {5, 6} becomes {5, 5, 6,
// 6}. It does no mixing and is meant for 1 or 2 channels only.
std::vector<int16> AsStereo(const std::vector<short>& values, int channels) {
    std::vector<int16> stereo;
    for (size_t i = 0; i < values.size(); i += channels) {
        stereo.push_back(values[i]);
        stereo.push_back(values[i + (channels == 2 ? 1 : 0)]);
    }
    return stereo;
}

// Checks with EXPECT because ASSERT can leave only a function that returns void. After a failed
// decode the caller still gets whatever audio holds, so check its size before indexing.
DecodedAudio Decode(const std::string& path) {
    DecodedAudio audio;
    std::string error;
    EXPECT_TRUE(DecodeAudioFile(path, audio, error)) << error;
    EXPECT_EQ(error, "");
    return audio;
}

struct ExactCase {
    const char* name;
    int format;
    int channels;
    int rate;
};

TEST(AudioFile, LosslessFilesDecodeToTheSameStereoSamples) {
    const ExactCase cases[] = {
        {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
        {"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000},
        {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050},
        {"mono24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 8000},
        {"unsigned8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 11025},
        {"signed8.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, 32000},
    };
    ScratchFolder folder;
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        // More than one read chunk, and not a whole number of them.
        std::vector<short> written = Pattern(10000, c.channels);
        ASSERT_TRUE(WriteSoundFile(folder / c.name, c.format, c.channels, c.rate, written));
        DecodedAudio audio = Decode(folder / c.name);
        EXPECT_EQ(audio.sampleRate, c.rate);
        EXPECT_EQ(audio.FrameCount(), 10000);
        EXPECT_EQ(audio.samples, AsStereo(written, c.channels));
    }
}

TEST(AudioFile, MoreChannelsAreAveragedOntoBothSides) {
    struct MixCase {
        int channels;
        std::vector<short> frame;
        int16 expected;
    };
    // Each case is a single frame. The second row sums to 3006, and 3006 / 6 = 501. Six extremes
    // add up to -196608 or 196602, far outside 16 bits, so the sum needs a wider type. 5 / 6 must
    // give 1 and -5 / 6 must give -1, which calls for rounding to nearest, not truncation; the
    // last row's -1 / 4 then gives 0.
    const MixCase cases[] = {
        {6, {6000, 0, 0, 0, 0, 0}, 1000},
        {6, {600, 1200, -1800, 3000, 0, 6}, 501},
        {6, {-32768, -32768, -32768, -32768, -32768, -32768}, -32768},
        {6, {32767, 32767, 32767, 32767, 32767, 32767}, 32767},
        {6, {5, 0, 0, 0, 0, 0}, 1},
        {6, {-5, 0, 0, 0, 0, 0}, -1},
        {3, {300, 600, 900}, 600},
        {4, {-32768, 32767, -32767, 32767}, 0},
    };
    ScratchFolder folder;
    for (const MixCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, first " << c.frame[0]);
        std::string path = folder / "many.wav";
        ASSERT_TRUE(WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.channels, 44100, c.frame));
        DecodedAudio audio = Decode(path);
        EXPECT_EQ(audio.samples, (std::vector<int16>{c.expected, c.expected}));
    }
}

TEST(AudioFile, FloatDataIsScaledFromFullScaleAndClipped) {
    // libsndfile would hand these out unscaled (all but silent) and let
    // values past full scale wrap around.
    const std::vector<double> values = {0.5, -0.25, 1.0, 1.5, -1.5, 0.0};
    // 0.5 becomes 16384 when scaled by 32768 and 16383.5 when scaled by 32767; the tolerance of 1
    // below accepts either. 1.0 and 1.5 both end at 32767, the largest 16-bit value, and -1.5 at
    // -32768.
    const int16 expected[] = {16384, -8192, 32767, 32767, -32768, 0};
    ScratchFolder folder;
    auto check = [&](const std::string& path) {
        SCOPED_TRACE(path);
        DecodedAudio audio = Decode(path);
        // Fatal because the loop indexes by the expected length. In a lambda ASSERT leaves only
        // the lambda, so the test itself goes on.
        ASSERT_EQ(audio.FrameCount(), int64(values.size()));
        for (size_t i = 0; i < values.size(); i++) {
            EXPECT_NEAR(audio.samples[2 * i], expected[i], 1) << "frame " << i;
            EXPECT_EQ(audio.samples[2 * i + 1], audio.samples[2 * i]) << "frame " << i;
        }
    };
    std::vector<float> floats(values.begin(), values.end());
    ASSERT_TRUE(WriteSoundFile(folder / "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, floats));
    check(folder / "float.wav");
    ASSERT_TRUE(WriteSoundFile(folder / "double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 44100, values));
    check(folder / "double.wav");
}

// Root mean square of one side, 0 for left and 1 for right, without skipFrames frames at each end.
// The sound must be longer than 2 * skipFrames frames; otherwise count stays 0 and the result is
// NaN, which fails the comparisons below.
double Rms(const std::vector<int16>& samples, int side, size_t skipFrames) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = skipFrames; i + skipFrames < samples.size() / 2; i++, count++)
        sum += double(samples[2 * i + side]) * samples[2 * i + side];
    return std::sqrt(sum / double(count));
}

TEST(AudioFile, LossyFilesKeepTheirRateLengthAndSides) {
    struct LossyCase {
        const char* name;
        int format;
        int rate;
    };
    // Opus takes only a few rates, 48 kHz among them.
    const LossyCase cases[] = {
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
        {"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
        {"layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100},
    };
    ScratchFolder folder;
    for (const LossyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written as floats: libsndfile's MP3 encoder distorts 16-bit input.
        std::vector<float> written;
        // One second of sound, with a loud 440 Hz tone on the left and a quieter 660 Hz one on the
        // right, so swapped or merged sides show in the levels.
        for (int i = 0; i < c.rate; i++) {
            double t = double(i) / c.rate;
            written.push_back(float(0.5 * std::sin(2 * std::numbers::pi * 440 * t)));
            written.push_back(float(0.125 * std::sin(2 * std::numbers::pi * 660 * t)));
        }
        ASSERT_TRUE(WriteSoundFile(folder / c.name, c.format, 2, c.rate, written));
        DecodedAudio audio = Decode(folder / c.name);
        EXPECT_EQ(audio.sampleRate, c.rate);
        EXPECT_NEAR(double(audio.FrameCount()), c.rate, 0.05 * c.rate);
        // Away from the encoders' fade-in and padding, each side keeps its level.
        size_t skip = size_t(c.rate / 10);
        // A sine's RMS is its amplitude over the square root of 2. That puts the left near 11585
        // and the right near 2896, each allowed 10 percent either way.
        double fullScaleRms = 32767 / std::sqrt(2.0);
        EXPECT_NEAR(Rms(audio.samples, 0, skip), 0.5 * fullScaleRms, 0.1 * 0.5 * fullScaleRms);
        EXPECT_NEAR(Rms(audio.samples, 1, skip), 0.125 * fullScaleRms, 0.1 * 0.125 * fullScaleRms);
    }
}

TEST(AudioFile, BadInputGetsOneLineNamingTheFile) {
    ScratchFolder folder;
    std::ofstream(folder / "notes.wav") << "This is a text file, not a sound.\n";
    std::ofstream(folder / "empty.flac").flush();
    std::filesystem::create_directory(folder / "folder.mp3");
    // A whole WAV file whose header claims 2^31 - 1 frames a second.
    ASSERT_TRUE(WriteSoundFile(folder / "fast.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000,
                               std::vector<short>(800, 100)));
    {
        // Opening for both in and out keeps the existing contents, so only the four rate bytes at
        // offset 24 change, low byte first. The enclosing block closes the stream, which gets them
        // into the file before it is decoded.
        std::fstream header(folder / "fast.wav", std::ios::in | std::ios::out | std::ios::binary);
        const unsigned char rate[] = {0xff, 0xff, 0xff, 0x7f};
        header.seekp(24);
        header.write(reinterpret_cast<const char*>(rate), 4);
    }
    // Cut off inside its first page: libsndfile's guess is "possibly a pipe?".
    std::ofstream(folder / "tiny.mp3") << "ID3\x03";
    struct BadCase {
        std::string path;
        const char* reason; // part of the message after the name
    };
    const BadCase cases[] = {
        {folder / "missing.wav", "No such file or directory"},
        {folder / "notes.wav", "not a readable sound file"},
        {folder / "empty.flac", "not a readable sound file"},
        {folder / "folder.mp3", "Is a directory"},
        {folder / "fast.wav", "sample rate of 2147483647 Hz is beyond any sound's"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.path);
        DecodedAudio audio;
        // Filled beforehand to show that a failed decode empties the caller's samples.
        audio.samples = {1, 2};
        std::string error;
        EXPECT_FALSE(DecodeAudioFile(c.path, audio, error));
        EXPECT_EQ(error.rfind("cannot open '" + c.path + "': ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_TRUE(audio.samples.empty());
        EXPECT_EQ(error.find("pipe"), std::string::npos) << error;
    }
    std::string error;
    DecodedAudio audio;
    EXPECT_FALSE(DecodeAudioFile(folder / "tiny.mp3", audio, error));
    EXPECT_EQ(error.find("pipe"), std::string::npos) << error;
}

TEST(AudioFile, AFileThatBreaksOffPartWayIsRefusedWhole) {
    ScratchFolder folder;
    std::string whole = folder / "whole.flac";
    ASSERT_TRUE(WriteSoundFile(whole, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, Pattern(44100, 2)));
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string content = bytes(whole);
    // The loop below overwrites 2000 bytes starting at one third of the file. With 4000 bytes that
    // ends at 1333 + 2000 = 3333, still inside the string, and the front of the file stays as
    // written.
    ASSERT_GT(content.size(), 4000u);
    std::string garbled = content;
    for (size_t i = garbled.size() / 3; i < garbled.size() / 3 + 2000; i++)
        garbled[i] = char(i * 7919);
    const std::pair<std::string, std::string> cases[] = {
        {folder / "garbled.flac", garbled},
        {folder / "truncated.flac", content.substr(0, content.size() / 2)},
    };
    for (const auto& [path, data] : cases) {
        SCOPED_TRACE(path);
        std::ofstream(path, std::ios::binary) << data;
        DecodedAudio audio;
        std::string error;
        EXPECT_FALSE(DecodeAudioFile(path, audio, error));
        // The front of both files is intact, so the failure comes while decoding, not on opening,
        // and the prefix differs from the one above. Frames decoded before the break must not be
        // handed out.
        EXPECT_EQ(error.rfind("cannot decode '" + path + "': ", 0), 0u) << error;
        EXPECT_TRUE(audio.samples.empty());
    }
}

} // namespace
} // namespace vxplay
