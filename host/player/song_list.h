// What the player's FILE arguments stand for: sound files, folders of them
// and playlists, checked and put in the order they play.
#pragma once

#include <string>
#include <vector>

#include "host/player/songs.h"

namespace vxplay {

// [host thread] Each argument in turn: a folder adds the sound files under
// it (by file name extension, every level, each folder's entries in name
// order); a .m3u or .m3u8 playlist adds the files it lists (relative paths
// taken from the playlist's folder; folders and playlists in it are opened in
// turn); anything else is a sound file. Every file is checked (CheckSong).
// A file from a folder or a playlist that cannot be played is left out with
// one line in `skipped`; an argument that cannot be played (a missing file,
// folder or playlist, an undecodable file) ends it: false with its message.
// False too, with "no sound file in ...", when nothing is left to play.
// Playlists are read only when they are regular files of at most 4 MiB, and
// not again inside themselves; all the arguments together stand for at most
// 100000 entries, past which it is false with that message (and no lines in
// `skipped`).
bool CollectSongs(const std::vector<std::string>& arguments, std::vector<Song>& songs,
                  std::vector<std::string>& skipped, std::string& error);

// [host thread] Files dropped on the player: each path expands as an argument
// does, but one that cannot be played (missing, undecodable, a folder or a
// playlist with nothing to play) is left out with one line in `lines`, as is
// each file left out of a folder or a playlist; the rest play. Past the bound
// on entries, nothing (and that one line).
std::vector<Song> CollectDroppedSongs(const std::vector<std::string>& paths, std::vector<std::string>& lines);

// [any thread] Whether the name of `path` ends like a sound file's.
bool LooksLikeSoundFile(const std::string& path);

// [any thread] Whether `path` is named like a playlist (.m3u, .m3u8).
bool IsPlaylist(const std::string& path);

} // namespace vxplay
