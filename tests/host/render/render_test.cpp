// vxplay --render as a user runs it: the video is decoded back through
// FFmpeg's libraries and held against what the player shows headless.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "host/audio/audio_file.h"
#include "platform/graphics/PngWriter.h"
#include "tests/host/audio/sound_files.h"
#include "tests/host/render/video_reader.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;
using vxplay::testing::WriteSoundFile;

constexpr int kRate = 44100;
constexpr int kBlock = 1024;
constexpr int kFrames = kRate; // one second
constexpr int kBlocks = (kFrames + kBlock - 1) / kBlock;

// A tone on each side, gliding and pulsing, so that the scope and the strobe
// change from block to block.
std::vector<short> Song() {
    std::vector<short> values;
    for (int i = 0; i < kFrames; i++) {
        double t = double(i) / kRate;
        double envelope = 0.2 + 0.7 * std::fabs(std::sin(2 * std::numbers::pi * 3 * t));
        for (int c = 0; c < 2; c++)
            values.push_back(
                short(20000 * envelope * std::sin(2 * std::numbers::pi * (220.0 * (c + 1) + 400 * t) * t)));
    }
    return values;
}

// A scope and a strobe in two of four cells, as a user would set them up.
const char kSetUp[] =
    "configure\nadd Bivane\nfront FFT Configure\nscreen 2\nadd Flarion\nclose FFT Configure\nkey 2\n";

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

size_t PixelsThatDiffer(const std::vector<uint8>& a, const std::vector<uint8>& b) {
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 3;
    size_t differ = 0;
    for (size_t p = 0; p + 2 < a.size(); p += 3)
        differ += a[p] != b[p] || a[p + 1] != b[p + 1] || a[p + 2] != b[p + 2];
    return differ;
}

// The first video frame at or after block `block`'s start, at `fps`.
int64 FrameOfBlock(int64 block, int fps) {
    return (block * kBlock * fps + kRate - 1) / kRate;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        song = Song();
        ASSERT_TRUE(WriteSoundFile(folder / "song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, song));
    }
    vxtest::PlayerRun Run(std::vector<std::string> args) {
        args.push_back(folder / "song.wav");
        // A bound, not a measure: a 1920 x 1080 render under a sanitizer
        // takes minutes.
        return vxtest::RunPlayer({args, folder / "", {}, "", 600});
    }

    ScratchFolder folder;
    std::vector<short> song;
};

TEST_F(RenderTest, EachLosslessFrameIsTheHeadlessPictureOfTheLatestBlockStartedByItsTime) {
    // A frame every 882 sound frames: every block of 1024 has one or two.
    const int kFps = 50;
    // Blocks after which the headless player takes its pictures; each must
    // match the video's frames from that block's start to the next one's.
    // The last block starts too close to the end for a frame of its own, so
    // the last frame shows the one before.
    const int64 shots[] = {1, 7, 20, kBlocks - 1};
    std::string script = kSetUp;
    int64 played = 0;
    for (int64 shot : shots) {
        script += "play " + std::to_string(shot - played) + "\nshot FFT Window " +
                  folder / ("block" + std::to_string(shot) + ".png") + "\n";
        played = shot;
    }
    WriteText(folder / "shots.txt", script);
    vxtest::PlayerRun headless =
        Run({"--headless", "--block", std::to_string(kBlock), "--script", folder / "shots.txt"});
    ASSERT_EQ(headless.status, 0) << headless.err;

    WriteText(folder / "render.txt", std::string(kSetUp) + "play " + std::to_string(kBlocks) + "\n");
    vxtest::PlayerRun render = Run({"--headless", "--block", std::to_string(kBlock), "--script",
                                    folder / "render.txt", "--render", folder / "song.mkv", "--video-codec",
                                    "ffv1", "--render-window", "FFT Window", "--fps", std::to_string(kFps)});
    ASSERT_EQ(render.status, 0) << render.err;
    EXPECT_FALSE(std::ifstream(folder / "song.mkv.part").good()) << "the temporary file is left behind";

    std::vector<int64> keep;
    for (int64 shot : shots) {
        int64 last = shot - 1; // the block whose picture the shot shows
        keep.push_back(FrameOfBlock(last, kFps));
        keep.push_back(
            std::min(FrameOfBlock(last + 1, kFps), int64(std::ceil(double(kFrames) * kFps / kRate))) - 1);
    }
    vxtest::VideoStreams video;
    std::string error;
    ASSERT_TRUE(vxtest::ReadVideo(folder / "song.mkv", keep, &video, &error)) << error;
    EXPECT_EQ(video.container, "matroska,webm");
    EXPECT_EQ(video.videoCodec, "ffv1");
    EXPECT_EQ(video.audioCodec, "flac");
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 480);
    EXPECT_DOUBLE_EQ(video.fps, kFps);
    EXPECT_EQ(video.pictures, int64(std::ceil(double(kFrames) * kFps / kRate)));
    EXPECT_NEAR(video.seconds, double(kFrames) / kRate, 1.0 / kFps);
    EXPECT_EQ(video.sampleRate, kRate);
    EXPECT_EQ(video.channels, 2);
    // FLAC keeps the sound to the bit: exactly the file's, without the
    // padding of its last block.
    EXPECT_EQ(video.soundFrames, kFrames);
    EXPECT_TRUE(video.sound == song) << "the sound differs from the file's";

    for (size_t i = 0; i < std::size(shots); i++) {
        std::vector<uint8> shot;
        int32 width = 0, height = 0;
        std::string name = folder / ("block" + std::to_string(shots[i]) + ".png");
        ASSERT_EQ(read_png_rgb24(name.c_str(), &shot, &width, &height), B_OK) << name;
        for (int k = 0; k < 2; k++) {
            EXPECT_EQ(PixelsThatDiffer(video.rgb[i * 2 + k], shot), 0u)
                << "frame " << keep[i * 2 + k] << " against the picture after block " << shots[i];
        }
    }
    // The pictures do change, or the comparison above would prove nothing.
    EXPECT_NE(PixelsThatDiffer(video.rgb[0], video.rgb[2]), 0u);
}

// By default a video films the engine's picture alone (no other window, no
// screen around it), drawn full screen at 1920 x 1080: each frame is what the
// engine window shows headless in full screen at that size, after the same
// setup and blocks.
TEST_F(RenderTest, ADefaultRenderIsTheEnginesFullScreenPictureAt1920x1080) {
    const int kFps = 50;
    WriteText(folder / "setup.txt", kSetUp);
    const int64 shots[] = {1, 9};
    std::string script = "key f\n";
    int64 played = 0;
    for (int64 shot : shots) {
        script += "play " + std::to_string(shot - played) + "\nshot FFT Window " +
                  folder / ("full" + std::to_string(shot) + ".png") + "\n";
        played = shot;
    }
    WriteText(folder / "shots.txt", script);
    vxtest::PlayerRun headless = Run({"--headless", "--fullscreen-mode", "1920x1080", "--retrace", "none",
                                      "--setup", folder / "setup.txt", "--script", folder / "shots.txt"});
    ASSERT_EQ(headless.status, 0) << headless.err;

    vxtest::PlayerRun render =
        Run({"--headless", "--setup", folder / "setup.txt", "--render", folder / "song.mkv", "--video-codec",
             "ffv1", "--fps", std::to_string(kFps)});
    ASSERT_EQ(render.status, 0) << render.err;
    std::vector<int64> keep;
    for (int64 shot : shots)
        keep.push_back(FrameOfBlock(shot - 1, kFps));
    vxtest::VideoStreams video;
    std::string error;
    ASSERT_TRUE(vxtest::ReadVideo(folder / "song.mkv", keep, &video, &error)) << error;
    EXPECT_EQ(video.width, 1920);
    EXPECT_EQ(video.height, 1080);
    for (size_t i = 0; i < std::size(shots); i++) {
        std::vector<uint8> shot;
        int32 width = 0, height = 0;
        std::string name = folder / ("full" + std::to_string(shots[i]) + ".png");
        ASSERT_EQ(read_png_rgb24(name.c_str(), &shot, &width, &height), B_OK) << name;
        EXPECT_EQ(width, 1920);
        EXPECT_EQ(height, 1080);
        EXPECT_EQ(PixelsThatDiffer(video.rgb[i], shot), 0u)
            << "frame " << keep[i] << " against the full-screen picture after block " << shots[i];
    }
    EXPECT_NE(PixelsThatDiffer(video.rgb[0], video.rgb[1]), 0u) << "the pictures do not change";
}

TEST_F(RenderTest, AnMp4HoldsH264AndAacForTheWholeScreenAndSaysHowFarItIs) {
    vxtest::PlayerRun render = Run({"--headless", "--block", std::to_string(kBlock), "--render",
                                    folder / "song.mp4", "--render-window", "screen"});
    ASSERT_EQ(render.status, 0) << render.err;
    std::vector<std::string> lines = vxtest::Lines(render.err);
    int tenths = 0;
    for (const std::string& line : lines)
        tenths += line.find("vxplay: rendered ") == 0 && line.find("%") != std::string::npos;
    EXPECT_EQ(tenths, 10) << render.err;
    EXPECT_NE(render.err.find("rendered 100%"), std::string::npos) << render.err;

    vxtest::VideoStreams video;
    std::string error;
    ASSERT_TRUE(vxtest::ReadVideo(folder / "song.mp4", {0}, &video, &error)) << error;
    EXPECT_EQ(video.videoCodec, "h264");
    EXPECT_EQ(video.audioCodec, "aac");
    EXPECT_EQ(video.width, 1024);
    EXPECT_EQ(video.height, 768);
    EXPECT_DOUBLE_EQ(video.fps, 60);
    EXPECT_EQ(video.pictures, 60);
    EXPECT_NEAR(video.seconds, 1.0, 0.05);
    EXPECT_EQ(video.sampleRate, kRate);
    EXPECT_EQ(video.channels, 2);
    // AAC starts with its own priming frames; the song is there at least.
    EXPECT_GE(video.soundFrames, kFrames);
}

TEST_F(RenderTest, BadRendersAreRefusedAndLoseNothing) {
    WriteText(folder / "keep.mkv", "an earlier video");
    std::filesystem::create_directory(folder / "folder.mp4");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--render", folder / "song.avi"}, 2, "name it .mp4, .mkv or .webm"},
        {{"--render", folder / "song.mkv", "--video-codec", "nosuch"}, 2, "no video encoder 'nosuch'"},
        {{"--render", folder / "song.mkv", "--video-codec", "flac"}, 2, "'flac' is no video encoder"},
        {{"--render", folder / "no/such/folder/song.mkv"}, 2, "cannot write"},
        {{"--render", folder / "song.mkv", "--fast"}, 2, "leave out --no-audio and --fast"},
        {{"--render-window", "FFT Window"}, 2, "--render-window needs --render OUT"},
        {{"--fps", "30"}, 2, "--fps needs --render OUT"},
        {{"--render", folder / "song.mkv", "--fps", "0"}, 2, "bad value '0' for --fps"},
        {{"--render", folder / "song.mkv", "--size", "1920x"}, 2, "bad value '1920x' for --size"},
        {{"--render", folder / "song.mkv", "--size", "641x480"}, 2, "even sides"},
        {{"--size", "640x480"}, 2, "--size needs --render OUT"},
        {{"--render", folder / "song.mkv", "--size", "640x480", "--render-window", "screen"},
         2,
         "a window (--render-window) is filmed as it is"},
        // Known before the work: OUT is a folder, an encoder that cannot open
        // here (it needs a GPU's frames), a device for sound nobody plays.
        {{"--render", folder / "folder.mp4"}, 2, "it is a folder"},
        {{"--render", folder / "song.mkv", "--video-codec", "h264_vaapi"},
         2,
         "cannot open the video encoder 'h264_vaapi'"},
        {{"--render", folder / "song.mkv", "--output", "Any"},
         2,
         "--render plays no sound; leave out --output"},
        {{"--no-audio", "--output", "Any"}, 2, "--no-audio and --fast play no sound; leave out --output"},
        // Found once it runs: the file that was there stays as it was.
        {{"--headless", "--render", folder / "keep.mkv", "--render-window", "No Such Window"},
         2,
         "no window 'No Such Window' is shown"},
        // A script could still open it, so it is looked for at the first
        // picture; the same fault all the same.
        {{"--headless", "--render", folder / "keep.mkv", "--render-window", "No Such Window", "--do",
          "seconds 1"},
         2,
         "no window 'No Such Window' is shown to film"},
    };
    for (const Case& c : cases) {
        vxtest::PlayerRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[1] << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    std::ifstream kept(folder / "keep.mkv");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "an earlier video");
    EXPECT_FALSE(std::ifstream(folder / "keep.mkv.part").good());
    EXPECT_FALSE(std::ifstream(folder / "song.mkv").good());
}

// The files in `folder` besides the song(s) the test wrote.
std::vector<std::string> OtherFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (!name.ends_with(".wav"))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The size of the render's temporary file in `folder`; 0 while there is none.
uintmax_t UnfinishedVideoBytes(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".part") {
            uintmax_t bytes = entry.file_size(error);
            return error ? 0 : bytes;
        }
    }
    return 0;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Links where the video goes, or where an earlier version wrote it under a
// fixed temporary name, do not redirect the writing: what they point to is
// left as it was, and the video takes its name only when complete.
TEST_F(RenderTest, ALinkAtTheVideoOrBesideItRedirectsNothing) {
    WriteText(folder / "victim.txt", "a text file");
    std::filesystem::create_symlink(folder / "victim.txt", folder / "song.mkv.part");
    std::filesystem::create_symlink(folder / "victim.txt", folder / "linked.mkv");
    for (const char* name : {"song.mkv", "linked.mkv"}) {
        vxtest::PlayerRun render = Run({"--headless", "--render", folder / name});
        ASSERT_EQ(render.status, 0) << render.err;
        EXPECT_EQ(ReadText(folder / "victim.txt"), "a text file") << name;
        vxtest::VideoStreams video;
        std::string error;
        ASSERT_TRUE(vxtest::ReadVideo(folder / name, {0}, &video, &error)) << name << ": " << error;
        EXPECT_EQ(video.pictures, 60) << name;
    }
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "linked.mkv"));
    EXPECT_EQ(OtherFiles(folder / ""),
              (std::vector<std::string>{"linked.mkv", "song.mkv", "song.mkv.part", "victim.txt"}));
}

// Two renders to one name each write a file of their own; the name ends up
// with one whole video, whichever finished last.
TEST_F(RenderTest, TwoRendersToOneNameEachWriteAWholeVideo) {
    vxtest::RunningPlayer first(
        {{"--headless", "--render", folder / "song.mkv", folder / "song.wav"}, folder / "", {}, "", 600});
    vxtest::PlayerRun second = Run({"--headless", "--render", folder / "song.mkv"});
    EXPECT_EQ(second.status, 0) << second.err;
    for (int i = 0; i < 1200 && first.Running(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    vxtest::PlayerRun one = first.Stop();
    EXPECT_EQ(one.status, 0) << one.err;
    vxtest::VideoStreams video;
    std::string error;
    ASSERT_TRUE(vxtest::ReadVideo(folder / "song.mkv", {0}, &video, &error)) << error;
    EXPECT_EQ(video.pictures, 60);
    EXPECT_EQ(OtherFiles(folder / ""), std::vector<std::string>{"song.mkv"});
}

// Stopped by a signal, a render removes its unfinished file, says so in one
// line and ends by that signal; what was at the video's name stays.
TEST_F(RenderTest, ASignalStopsARenderAndRemovesItsUnfinishedFile) {
    std::vector<short> longSong;
    for (int i = 0; i < 60; i++)
        longSong.insert(longSong.end(), song.begin(), song.end());
    ASSERT_TRUE(WriteSoundFile(folder / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, longSong));
    WriteText(folder / "out.mp4", "an earlier video");
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // Without a setup: the built-in one's 64 chains take long to fill in
        // a sanitizer's build, and the signal is what this is about.
        vxtest::RunningPlayer player(
            {{"--headless", "--setup", "none", "--render", folder / "out.mp4", folder / "long.wav"},
             folder / "",
             {},
             "",
             600});
        // Under way once its temporary file has pictures in it: the empty
        // file of the check that the folder takes one comes and goes first.
        bool started = false;
        for (int i = 0; i < 2400 && !started && player.Running(); i++) {
            started = UnfinishedVideoBytes(folder / "") > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(started) << player.Stop().err;
        vxtest::PlayerRun run = player.StopWith(signal);
        EXPECT_EQ(run.signal, signal) << run.status << ": " << run.err;
        std::vector<std::string> lines = vxtest::Lines(run.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::string("vxplay: render stopped by SIG") + sigabbrev_np(signal) +
                                    "; the unfinished video was removed")
            << run.err;
        EXPECT_EQ(OtherFiles(folder / ""), std::vector<std::string>{"out.mp4"});
        EXPECT_EQ(ReadText(folder / "out.mp4"), "an earlier video");
    }
    // Its standard error into a pipe that closes: SIGPIPE, at its second
    // line, the first progress line (a small picture, so that it comes soon).
    vxtest::PlayerRun piped = vxtest::RunPlayer(
        {{"-c", "set -o pipefail; \"$0\" \"$@\" 2>&1 | head -1", vxtest::PlayerPath(), "--headless",
          "--render", folder / "out.mp4", "--size", "320x240", folder / "long.wav"},
         folder / "",
         {},
         "",
         600,
         false,
         "/bin/bash"});
    EXPECT_EQ(piped.status, 128 + SIGPIPE) << piped.out << piped.err;
    EXPECT_EQ(OtherFiles(folder / ""), std::vector<std::string>{"out.mp4"});
    EXPECT_EQ(ReadText(folder / "out.mp4"), "an earlier video");
}

// Blocks of one frame: the screen is read only for the blocks that have a
// video frame, and the progress is told as with any block.
TEST_F(RenderTest, BlocksOfOneFrameRenderWithTheirProgress) {
    ASSERT_TRUE(WriteSoundFile(folder / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate,
                               std::vector<short>(song.begin(), song.begin() + 2 * kRate / 10)));
    vxtest::PlayerRun render = vxtest::RunPlayer(
        {{"--headless", "--block", "1", "--render", folder / "short.mkv", folder / "short.wav"},
         folder / "",
         {},
         "",
         600}); // a bound: 4410 blocks take minutes under a sanitizer
    ASSERT_EQ(render.status, 0) << render.err;
    EXPECT_NE(render.err.find("rendered 100%"), std::string::npos) << render.err;
    vxtest::VideoStreams video;
    std::string error;
    ASSERT_TRUE(vxtest::ReadVideo(folder / "short.mkv", {0}, &video, &error)) << error;
    EXPECT_EQ(video.pictures, 6);
}

} // namespace
