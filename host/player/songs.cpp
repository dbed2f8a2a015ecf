#include "host/player/songs.h"

#include "host/audio/audio_file.h"
#include "host/audio/block_source.h"
#include "host/audio/demo_song.h"
#include "host/audio/stream_buffer.h"

namespace vxplay {

bool CheckSong(const std::string& path, Song& song, std::string& error) {
    SoundFileInfo info;
    if (!CheckSoundFile(path, info, error))
        return false;
    song.path = path;
    song.title = info.title;
    song.artist = info.artist;
    song.sampleRate = info.sampleRate;
    song.frames = info.frames;
    song.open = [path](int32 framesPerBlock, std::string& error) -> std::unique_ptr<BlockStream> {
        std::unique_ptr<SoundStream> stream = OpenSoundFile(path, error);
        if (stream == nullptr)
            return nullptr;
        return StreamBuffer::Start(std::move(stream), path, framesPerBlock, error);
    };
    return true;
}

Song SongInMemory(std::string path, DecodedAudio audio) {
    auto shared = std::make_shared<const DecodedAudio>(std::move(audio));
    Song song;
    song.path = std::move(path);
    song.sampleRate = shared->sampleRate;
    song.frames = shared->FrameCount();
    song.open = [shared](int32 framesPerBlock, std::string& error) -> std::unique_ptr<BlockStream> {
        auto source = std::make_unique<BlockSource>();
        if (!BlockSource::Make(*shared, framesPerBlock, *source, error))
            return nullptr;
        return source;
    };
    return song;
}

Song DemoSong() {
    return SongInMemory("Vortaxis demo song", MakeDemoSong());
}

} // namespace vxplay
