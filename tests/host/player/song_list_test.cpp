// Folders and playlists become songs in the order they play; what cannot be
// played inside them is left out with one line, what was named is refused.
#include "host/player/song_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

#include "tests/host/audio/sound_files.h"

namespace vxplay {
namespace {

using testing::ScratchFolder;

class SongListTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(fFolder / "album/disc 2");
        std::filesystem::create_directories(fFolder / "lists");
        for (const char* name :
             {"album/02 b.wav", "album/01 a.flac", "album/disc 2/01 c.ogg", "album/10 d.wav"})
            Write(fFolder / name);
        std::ofstream(fFolder / "album/cover.jpg") << "not sound";
        std::ofstream(fFolder / "album/05 broken.flac") << "not sound either";
        std::filesystem::create_directory_symlink(fFolder / "album", fFolder / "album/loop");
    }
    static void Write(const std::string& path) {
        std::vector<short> values(2 * 800, 1000);
        int format = path.ends_with(".flac")  ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                     : path.ends_with(".ogg") ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                                              : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        ASSERT_TRUE(testing::WriteSoundFile(path, format, 2, 8000, values)) << path;
    }
    // CollectSongs, given at most 20 s: one that blocks (a pipe) ends the
    // test run instead of hanging it.
    static bool Collect(const std::vector<std::string>& arguments, std::vector<Song>& songs,
                        std::vector<std::string>& skipped, std::string& error) {
        auto done =
            std::async(std::launch::async, [&] { return CollectSongs(arguments, songs, skipped, error); });
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::fprintf(stderr, "CollectSongs did not end within 20 s\n");
            std::_Exit(1);
        }
        return done.get();
    }
    std::vector<std::string> Paths(const std::vector<Song>& songs) {
        std::vector<std::string> paths;
        for (const Song& song : songs)
            paths.push_back(std::filesystem::relative(song.path, fFolder / "").string());
        return paths;
    }

    ScratchFolder fFolder;
};

TEST_F(SongListTest, AFolderPlaysItsSoundFilesInNameOrderEveryLevelDown) {
    std::vector<Song> songs;
    std::vector<std::string> skipped;
    std::string error;
    ASSERT_TRUE(CollectSongs({fFolder / "album"}, songs, skipped, error)) << error;
    EXPECT_EQ(Paths(songs), (std::vector<std::string>{"album/01 a.flac", "album/02 b.wav", "album/10 d.wav",
                                                      "album/disc 2/01 c.ogg"}));
    // Only the broken sound file is worth a line; the picture is no sound file.
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].find("05 broken.flac"), std::string::npos) << skipped[0];
    EXPECT_EQ(songs[0].sampleRate, 8000);
    EXPECT_EQ(songs[0].frames, 800);
}

TEST_F(SongListTest, APlaylistTakesItsPathsFromItsOwnFolder) {
    std::ofstream(fFolder / "lists/mix.m3u8") << "\xEF\xBB\xBF#EXTM3U\r\n"
                                              << "#EXTINF:1,first\r\n"
                                              << "../album/10 d.wav\r\n"
                                              << "\r\n"
                                              << "  " << (fFolder / "album/01 a.flac") << "\n"
                                              << "../album/missing.wav\n"
                                              << "http://radio.example/stream\n"
                                              << "../album/disc 2\n";
    std::vector<Song> songs;
    std::vector<std::string> skipped;
    std::string error;
    ASSERT_TRUE(CollectSongs({fFolder / "lists/mix.m3u8", fFolder / "album/02 b.wav"}, songs, skipped, error))
        << error;
    EXPECT_EQ(Paths(songs), (std::vector<std::string>{"album/10 d.wav", "album/01 a.flac",
                                                      "album/disc 2/01 c.ogg", "album/02 b.wav"}));
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_NE(skipped[0].find("missing.wav': No such file"), std::string::npos) << skipped[0];
    EXPECT_NE(skipped[1].find("http://radio.example/stream"), std::string::npos) << skipped[1];
}

// Dropped on the player, what cannot be played costs one line each and the
// rest plays, in the order given.
TEST_F(SongListTest, DroppedFilesThatCannotPlayAreNamedAndTheRestPlays) {
    std::ofstream(fFolder / "lists/empty.m3u") << "# nothing\n";
    std::vector<std::string> lines;
    const std::vector<Song> songs = CollectDroppedSongs(
        {fFolder / "album/10 d.wav", fFolder / "missing.flac", fFolder / "album/disc 2",
         fFolder / "album/05 broken.flac", fFolder / "lists/empty.m3u", fFolder / "album/02 b.wav"},
        lines);
    EXPECT_EQ(Paths(songs),
              (std::vector<std::string>{"album/10 d.wav", "album/disc 2/01 c.ogg", "album/02 b.wav"}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("missing.flac"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("05 broken.flac"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("no sound file to play in"), std::string::npos) << lines[2];
    lines.clear();
    // A folder's broken file is left out with its line too.
    EXPECT_EQ(CollectDroppedSongs({fFolder / "album"}, lines).size(), 4u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("05 broken.flac"), std::string::npos) << lines[0];
}

TEST_F(SongListTest, WhatWasNamedMustPlay) {
    std::ofstream(fFolder / "lists/empty.m3u") << "# nothing\n";
    std::filesystem::create_directory(fFolder / "nothing here");
    const struct {
        std::string argument;
        const char* says;
    } cases[] = {
        {fFolder / "album/05 broken.flac", "not a readable sound file"},
        {fFolder / "missing.flac", "No such file or directory"},
        {fFolder / "missing.m3u", "No such file or directory"},
        {fFolder / "lists/empty.m3u", "no sound file to play in"},
        {fFolder / "nothing here", "no sound file to play in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<Song> songs;
        std::vector<std::string> skipped;
        std::string error;
        EXPECT_FALSE(CollectSongs({fFolder / "album/02 b.wav", c.argument}, songs, skipped, error));
        EXPECT_NE(error.find(c.argument), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(songs.empty());
    }
}

// What only looks like a playlist is refused before it is read: a pipe would
// block for ever, a device would never end.
TEST_F(SongListTest, OnlyARegularFileOfBoundedSizeIsReadAsAPlaylist) {
    ASSERT_EQ(mkfifo((fFolder / "lists/pipe.m3u").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", fFolder / "lists/zero.m3u");
    std::ofstream(fFolder / "lists/huge.m3u") << std::string(5 << 20, '#');
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"lists/pipe.m3u", "not a regular file"},
        {"lists/zero.m3u", "not a regular file"},
        {"lists/huge.m3u", "too large for a playlist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Song> songs;
        std::vector<std::string> skipped;
        std::string error;
        EXPECT_FALSE(Collect({fFolder / c.name}, songs, skipped, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        // Inside another playlist each is left out with its line.
        std::ofstream(fFolder / "lists/outer.m3u") << "../" << c.name << "\n../album/02 b.wav\n";
        skipped.clear();
        ASSERT_TRUE(Collect({fFolder / "lists/outer.m3u"}, songs, skipped, error)) << error;
        EXPECT_EQ(Paths(songs), std::vector<std::string>{"album/02 b.wav"});
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_NE(skipped[0].find(c.says), std::string::npos) << skipped[0];
    }
}

// A playlist that lists itself is not read again inside itself; playlists
// that list each other many times stop at a bound on what one command line
// stands for, instead of growing as the count to the power of the depth.
TEST_F(SongListTest, PlaylistsThatListThemselvesOrEachOtherEndQuickly) {
    {
        std::ofstream self(fFolder / "lists/self.m3u");
        self << "../album/02 b.wav\n";
        for (int i = 0; i < 6; i++)
            self << "self.m3u\n";
    }
    std::vector<Song> songs;
    std::vector<std::string> skipped;
    std::string error;
    ASSERT_TRUE(Collect({fFolder / "lists/self.m3u"}, songs, skipped, error)) << error;
    EXPECT_EQ(Paths(songs), std::vector<std::string>{"album/02 b.wav"});
    ASSERT_EQ(skipped.size(), 6u);
    EXPECT_NE(skipped[0].find("not read again inside itself"), std::string::npos) << skipped[0];

    // Eight levels, each listing the next ten times: 10^8 entries.
    for (int level = 0; level < 8; level++) {
        std::ofstream list(fFolder / ("lists/level" + std::to_string(level) + ".m3u"));
        for (int i = 0; i < 10; i++)
            list << (level == 7 ? std::string("../album/missing.wav")
                                : "level" + std::to_string(level + 1) + ".m3u")
                 << "\n";
    }
    songs.clear();
    skipped.clear();
    EXPECT_FALSE(Collect({fFolder / "album/02 b.wav", fFolder / "lists/level0.m3u"}, songs, skipped, error));
    EXPECT_NE(error.find("more than 100000 entries"), std::string::npos) << error;
    EXPECT_TRUE(songs.empty());
    EXPECT_TRUE(skipped.empty()) << skipped.size() << " lines besides the one that says why";
}

} // namespace
} // namespace vxplay
