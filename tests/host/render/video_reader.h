// Reads a video file back through FFmpeg's libraries, for the tests: what its
// streams are and the pictures it holds.
#pragma once

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

namespace vxtest {

struct VideoStreams {
    std::string container;  // FFmpeg's name of the container
    std::string videoCodec; // "" when there is no video stream
    std::string audioCodec; // "" when there is no audio stream
    int32 width = 0, height = 0;
    double fps = 0;
    int32 sampleRate = 0, channels = 0;
    double seconds = 0;                  // the container's duration
    int64 pictures = 0;                  // decoded video frames
    int64 soundFrames = 0;               // decoded audio frames
    std::vector<int16> sound;            // the stereo sound, where it decodes to 16-bit values
    std::vector<std::vector<uint8>> rgb; // the pictures asked for, packed R, G, B
};

// Opens `path`, decodes every stream to its end, and keeps the pictures whose
// index is in `keep` (as RGB triples, in the order of `keep`). False with
// the reason in `error`.
bool ReadVideo(const std::string& path, const std::vector<int64>& keep, VideoStreams* streams,
               std::string* error);

} // namespace vxtest
