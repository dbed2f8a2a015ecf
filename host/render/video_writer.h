// Writes a video file through FFmpeg's libraries: pictures at a fixed rate
// and the sound beside them, encoded and interleaved into the container.
// The file is written under a new temporary name beside `path` (PartialFile)
// and takes its name only when Finish() succeeds, so a failed render leaves
// whatever was at `path` as it was.
#pragma once

#include <memory>
#include <string>

#include "host/render/video_target.h"
#include "platform/support/SupportDefs.h"

namespace vxplay {

struct VideoFormat {
    std::string path;
    VideoTarget target;
    int32 width = 0; // of the pictures handed in
    int32 height = 0;
    int32 fps = 60;
    int32 sampleRate = 44100; // the sound's rate; the encoder's nearest is used
};

class VideoWriter {
public:
    VideoWriter();
    // Removes an unfinished file.
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // [one thread at a time for every call] Opens the encoders and the file
    // and writes its header. False with one line for the user.
    bool Open(const VideoFormat& format, std::string& error);

    // [any thread] Opens the encoders for `format` as Open() would and
    // writes the container's header into memory, to find out before any
    // work whether the encoders work here (a GPU's, a picture size they
    // refuse). False with one line for the user.
    static bool Try(const VideoFormat& format, std::string& error);

    // The next picture, width x height packed R, G, B triples; its time is
    // the number of pictures before it over fps. Pictures of another size
    // are drawn from their top-left corner onto black.
    bool AddPicture(const uint8* rgb, int32 width, int32 height, std::string& error);
    // The next `frames` frames of interleaved 16-bit stereo at `rate`; the
    // rate may change from one call to the next.
    bool AddSound(const int16* samples, int64 frames, int32 rate, std::string& error);

    // Flushes the encoders, writes the trailer and gives the file its name.
    bool Finish(std::string& error);

    // Pictures written so far.
    int64 Pictures() const;

private:
    struct State;
    std::unique_ptr<State> fState;
};

} // namespace vxplay
