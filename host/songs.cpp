/*
 * Turns decoded files or the built-in song into blocks through the same BlockSource::Make; a list
 * of files loads whole or not at all.
 */
#include "host/songs.h"

#include "host/demo_song.h"

namespace vxplay {

bool LoadSongs(const std::vector<std::string>& paths, int32 framesPerBlock, std::vector<Song>& songs,
               std::string& error) {
    songs.clear();
    for (const std::string& path : paths) {
        DecodedAudio audio;
        Song song{path, {}};
        // Cutting runs only once decoding has succeeded, since it takes over the decoded audio.
        if (!DecodeAudioFile(path, audio, error) ||
            !BlockSource::Make(std::move(audio), framesPerBlock, song.blocks, error)) {
            // A message that already contains the path stays as it is, so the path is not added
            // twice.
            if (error.find(path) == std::string::npos)
                error = "cannot play '" + path + "': " + error;
            songs.clear();
            return false;
        }
        songs.push_back(std::move(song));
    }
    return true;
}

Song DemoSong(int32 framesPerBlock) {
    Song song{"Vortaxis demo song", {}};
    std::string error;
    BlockSource::Make(MakeDemoSong(), framesPerBlock, song.blocks, error);
    return song;
}

} // namespace vxplay
