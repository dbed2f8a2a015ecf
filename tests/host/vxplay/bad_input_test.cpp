// Every kind of bad input gets one message that names it and exit status 2,
// before a window or a thread has started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/host/audio/sound_files.h"
#include "tests/host/vxplay/run_vxplay.h"

namespace {

using vxplay::testing::ScratchFolder;

struct BadInput {
    const char* what;
    std::vector<std::string> args;
    std::string named; // the message names this
};

class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<short> tone(2000);
        for (size_t i = 0; i < tone.size(); i++)
            tone[i] = short((i % 50) * 300);
        ASSERT_TRUE(vxplay::testing::WriteSoundFile(Good(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, tone));
        std::ofstream(Garbage()) << "this is no sound at all, only words";
        std::filesystem::create_directories(fFolder / "folder.wav");
        // Nobody writes the pipe: opening it to read would wait for ever.
        ASSERT_EQ(mkfifo(Pipe().c_str(), 0644), 0);
    }
    std::string Pipe() const { return fFolder / "pipe"; }
    std::string Good() const { return fFolder / "good.wav"; }
    std::string Garbage() const { return fFolder / "garbage.flac"; }
    // A script of 2 MiB of comment lines.
    std::string Huge() const {
        const std::string path = fFolder / "huge.txt";
        std::ofstream script(path);
        for (int i = 0; i < 32768; i++)
            script << "# " << std::string(61, 'x') << "\n";
        return path;
    }

    // The player and the libraries beside it in the build, copied into the
    // scratch folder; its run path finds them there as in the build.
    std::string CopyOfThePlayer() const {
        namespace fs = std::filesystem;
        const fs::path copy = fFolder / "player";
        fs::create_directories(copy / "bin");
        fs::create_directories(copy / "lib");
        fs::copy_file(vxtest::PlayerPath(), copy / "bin/vxplay");
        for (const fs::directory_entry& entry :
             fs::directory_iterator(fs::path(vxtest::BinFolder()) / "../lib"))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), copy / "lib" / entry.path().filename());
        for (const char* folder : {"", "bin", "lib"})
            fs::permissions(copy / folder, fs::perms(0755));
        return copy / "bin/vxplay";
    }

    // Sanitizer options with their suppressions file copied beside the player.
    std::string WithCopiedSuppressions(std::string options) const {
        const std::string key = "suppressions=";
        const size_t at = options.find(key);
        if (at == std::string::npos)
            return options;
        const size_t start = at + key.size();
        const size_t end = std::min(options.find(':', start), options.size());
        const std::filesystem::path file = options.substr(start, end - start);
        const std::string copy = fFolder / ("player/" + file.filename().string());
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        return options.replace(start, end - start, copy);
    }

    ScratchFolder fFolder;
};

TEST_F(BadInputTest, EachGetsOneMessageNamingItAndStatusTwo) {
    const std::string missing = fFolder / "missing.wav";
    const std::string folder = fFolder / "folder.wav";
    const std::string noEngine = fFolder / "nowhere/vortaxis";
    const BadInput cases[] = {
        {"missing file", {Good(), missing}, missing},
        {"undecodable file", {Garbage()}, Garbage()},
        {"a folder for a file", {folder}, folder},
        {"unknown option", {"--shuffle", Good()}, "--shuffle"},
        {"block not a power of two", {"--block", "1000", Good()}, "1000"},
        {"missing engine image", {"--engine", noEngine, Good()}, noEngine},
        {"engine image without get_plugin_list", {"--engine", VX_NO_ENTRY_IMAGE, Good()}, "get_plugin_list"},
        {"malformed script line", {"--do", "play 1; dance", Good()}, "action 2"},
        {"missing script", {"--script", missing, Good()}, missing},
        {"a pipe for a file", {Pipe()}, Pipe()},
        {"a pipe for a script", {"--script", Pipe(), Good()}, Pipe()},
        {"a pipe for the engine", {"--engine", Pipe(), Good()}, Pipe()},
        {"a pipe for a setup", {"--setup", Pipe(), Good()}, Pipe()},
        {"a device for a script", {"--script", "/dev/zero", Good()}, "/dev/zero"},
        {"a folder for a script", {"--script", folder, Good()}, folder},
        {"a script past the size limit", {"--script", Huge(), Good()}, Huge()},
        {"nothing to play", {}, "no file"},
    };
    for (const BadInput& c : cases) {
        vxtest::PlayerRun run = vxtest::RunPlayer({c.args, "", {}, "", 20});
        EXPECT_FALSE(run.timedOut) << c.what;
        EXPECT_EQ(run.status, 2) << c.what << ": " << run.err;
        std::vector<std::string> lines = vxtest::Lines(run.err);
        EXPECT_EQ(lines.size(), 1u) << c.what << ": " << run.err;
        if (lines.empty())
            continue;
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << c.what << ": " << lines[0];
        EXPECT_EQ(lines[0].rfind("vxplay: ", 0), 0u) << lines[0];
        EXPECT_TRUE(run.out.empty()) << c.what << ": " << run.out;
    }
}

TEST_F(BadInputTest, AnUnreadableFileIsNamed) {
    std::string locked = fFolder / "locked.wav";
    std::filesystem::copy_file(Good(), locked);
    chmod(locked.c_str(), 0);
    // The folder stays open to all, so that it is the file that cannot be read.
    chmod((fFolder / "").c_str(), 0755);
    vxtest::PlayerCall call{{locked}, "", {}, "", 60};
    call.unprivileged = true;
    if (geteuid() == 0) {
        // Run as nobody, who may not reach the build (a clone in a folder only
        // root enters): a copy of the player and its libraries in the open
        // scratch folder runs instead.
        call.program = CopyOfThePlayer();
        // Nor the sanitizers' suppression files: copies of those too.
        for (const char* name : {"LSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* options = std::getenv(name))
                call.env.emplace_back(name, WithCopiedSuppressions(options));
    }
    vxtest::PlayerRun run = vxtest::RunPlayer(call);
    if (run.status == 126 || run.status == 127)
        GTEST_SKIP() << "the unprivileged user cannot run " << call.program << " (status " << run.status
                     << "), so an unreadable file cannot be shown here";
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(vxtest::Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(locked), std::string::npos) << run.err;
}

TEST(PlayerHelp, TellsTheOptionsAndSucceeds) {
    vxtest::PlayerRun run = vxtest::RunPlayer({{"--help"}, "", {}, "", 60});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("--script FILE"), std::string::npos) << run.out;
}

} // namespace
