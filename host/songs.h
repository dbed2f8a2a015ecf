// The files the player was given, decoded and cut into blocks up front, so
// that a file that cannot be played is reported before anything starts.
#pragma once

#include <string>
#include <vector>

#include "host/block_source.h"

namespace vxplay {

struct Song {
    std::string path; // what file_changed hands the engine
    BlockSource blocks;
};

// [host thread] Decodes every file in order, each into blocks of
// `framesPerBlock` frames. On the first that fails answers false with its
// message ("cannot open 'x.wav': ...") and leaves `songs` empty.
bool LoadSongs(const std::vector<std::string>& paths, int32 framesPerBlock, std::vector<Song>& songs,
               std::string& error);

// [host thread] The built-in demo song, under the name the plug-ins show.
Song DemoSong(int32 framesPerBlock);

} // namespace vxplay
