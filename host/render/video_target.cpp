/*
 * Turns a file name into a container and a pair of encoders, and checks them against the installed
 * FFmpeg libraries. The ending selects a row of a fixed table, a video encoder named by the caller
 * replaces the row's own, and then each encoder is tested for existence, kind and fit with the
 * container. The first fault found becomes the user's message.
 */
#include "host/render/video_target.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vxplay {

namespace {

struct Container {
    const char* ending;
    VideoTarget target;
};

// Endings are in lower case because EndsWith folds only the path's letters; an upper-case one here
// would not match.
const Container kContainers[] = {
    {".mp4", {"mp4", "libx264", "aac"}},
    {".mkv", {"matroska", "libx264", "flac"}},
    {".webm", {"webm", "libvpx-vp9", "libopus"}},
};

// Folds ASCII capitals in the text, so "Clip.MP4" matches ".mp4".
bool EndsWith(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size())
        return false;
    for (size_t i = 0; i < ending.size(); i++) {
        char c = text[text.size() - ending.size() + i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != ending[i])
            return false;
    }
    return true;
}

// "" when FFmpeg has the encoder, of that kind, and the container holds it.
std::string CheckEncoder(const std::string& name, AVMediaType kind, const AVOutputFormat* muxer) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    const char* what = kind == AVMEDIA_TYPE_VIDEO ? "video" : "audio";
    if (codec == nullptr)
        return std::string("the FFmpeg libraries here have no ") + what + " encoder '" + name + "'";
    // Lookup by name also finds audio encoders, so "flac" given as the video encoder is stopped
    // here.
    if (codec->type != kind)
        return "'" + name + "' is no " + what + " encoder";
    // Only 1 means the container takes the codec; 0 is a refusal and a negative value means FFmpeg
    // cannot tell, which counts as a refusal too.
    if (avformat_query_codec(muxer, codec->id, FF_COMPLIANCE_NORMAL) != 1)
        return std::string("the ") + muxer->name + " container cannot hold '" + name + "'";
    return "";
}

} // namespace

// `target` is filled in before the encoders are checked, so its contents mean something only when
// this returns true.
bool ChooseVideoTarget(const std::string& path, const std::string& videoEncoder, VideoTarget* target,
                       std::string& error) {
    const Container* container = nullptr;
    for (const Container& each : kContainers)
        if (EndsWith(path, each.ending))
            container = &each;
    if (container == nullptr) {
        error = "cannot tell the kind of video from '" + path + "': name it .mp4, .mkv or .webm";
        return false;
    }
    *target = container->target;
    if (!videoEncoder.empty())
        target->videoEncoder = videoEncoder;
    const AVOutputFormat* muxer = av_guess_format(target->muxer.c_str(), nullptr, nullptr);
    if (muxer == nullptr) {
        error = "the FFmpeg libraries here cannot write " + std::string(container->ending) + " files";
        return false;
    }
    std::string fault = CheckEncoder(target->videoEncoder, AVMEDIA_TYPE_VIDEO, muxer);
    // Audio is checked only when the video encoder passed, so the message names one fault.
    if (fault.empty())
        fault = CheckEncoder(target->audioEncoder, AVMEDIA_TYPE_AUDIO, muxer);
    if (!fault.empty()) {
        error = "cannot render '" + path + "': " + fault;
        return false;
    }
    return true;
}

} // namespace vxplay
