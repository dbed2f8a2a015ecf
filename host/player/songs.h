// The files the player was given, checked up front (so that a file that
// cannot be played is reported before anything starts) and opened one at a
// time as they come up, decoded while they play.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_file.h"
#include "host/audio/block_stream.h"

namespace vxplay {

struct Song {
    std::string path;   // what file_changed hands the engine
    std::string title;  // from the file's tags; empty when it has none
    std::string artist; // likewise
    int32 sampleRate = 0;
    int64 frames = 0; // as announced when checked
    // [feeder thread] Opens the sound afresh as blocks of `framesPerBlock`
    // frames; null with one line in `error` when it can no longer be opened.
    std::function<std::unique_ptr<BlockStream>(int32 framesPerBlock, std::string& error)> open;

    int64 BlockCount(int32 framesPerBlock) const { return (frames + framesPerBlock - 1) / framesPerBlock; }
};

// [host thread] Checks one file (it opens and its start decodes) and makes
// its song, to be decoded a bounded amount ahead when it plays. False with
// its message ("cannot open 'x.wav': ...").
bool CheckSong(const std::string& path, Song& song, std::string& error);

// [host thread] A song over sound kept in memory (the demo, tests); each
// opening plays a copy.
Song SongInMemory(std::string path, DecodedAudio audio);

// [host thread] The built-in demo song, under the name the plug-ins show.
Song DemoSong();

} // namespace vxplay
