// Which container and encoders a video file gets, by its name: .mp4 holds
// H.264 and AAC, .mkv H.264 and FLAC, .webm VP9 and Opus. A video encoder
// named by the user replaces the usual one when the container can hold it.
#pragma once

#include <string>

namespace vxplay {

struct VideoTarget {
    std::string muxer;        // FFmpeg's name of the container
    std::string videoEncoder; // FFmpeg's names of the encoders
    std::string audioEncoder;
};

// [any thread] Picks and checks the container and encoders for `path`
// against the FFmpeg libraries installed. False with one line for the user
// when the name's ending is none of the three, or an encoder is missing or
// does not fit the container.
bool ChooseVideoTarget(const std::string& path, const std::string& videoEncoder, VideoTarget* target,
                       std::string& error);

} // namespace vxplay
