#include "tests/host/render/video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace vxtest {

namespace {

struct Decoding {
    AVFormatContext* file = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1, audioIndex = -1;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* toRgb = nullptr;

    ~Decoding() {
        sws_freeContext(toRgb);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&file);
    }
};

AVCodecContext* OpenDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr || avcodec_parameters_to_context(context, stream->codecpar) < 0)
        return nullptr;
    context->thread_count = 1; // the tests want no threads of FFmpeg's own
    if (avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

void TakePicture(Decoding& d, const std::vector<int64>& keep, VideoStreams* streams) {
    int64 index = streams->pictures++;
    for (size_t wanted = 0; wanted < keep.size(); wanted++) {
        if (keep[wanted] != index)
            continue;
        AVFrame* f = d.frame;
        d.toRgb = sws_getCachedContext(d.toRgb, f->width, f->height, AVPixelFormat(f->format), f->width,
                                       f->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        std::vector<uint8>& rgb = streams->rgb[wanted];
        // Room for swscale's vector code to write past the last row.
        rgb.assign(size_t(f->width) * f->height * 3 + 64, 0);
        uint8* planes[] = {rgb.data()};
        int strides[] = {f->width * 3};
        sws_scale(d.toRgb, f->data, f->linesize, 0, f->height, planes, strides);
        rgb.resize(size_t(f->width) * f->height * 3);
    }
}

void TakeSound(const AVFrame* f, VideoStreams* streams) {
    streams->soundFrames += f->nb_samples;
    if (f->format == AV_SAMPLE_FMT_S16) {
        const int16* samples = reinterpret_cast<const int16*>(f->data[0]);
        streams->sound.insert(streams->sound.end(), samples, samples + size_t(f->nb_samples) * 2);
    }
}

void Drain(Decoding& d, AVCodecContext* context, const std::vector<int64>& keep, VideoStreams* streams) {
    while (avcodec_receive_frame(context, d.frame) == 0) {
        if (context == d.video)
            TakePicture(d, keep, streams);
        else
            TakeSound(d.frame, streams);
        av_frame_unref(d.frame);
    }
}

} // namespace

bool ReadVideo(const std::string& path, const std::vector<int64>& keep, VideoStreams* streams,
               std::string* error) {
    *streams = VideoStreams{};
    streams->rgb.resize(keep.size());
    Decoding d;
    if (avformat_open_input(&d.file, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(d.file, nullptr) < 0) {
        *error = "cannot open '" + path + "'";
        return false;
    }
    streams->container = d.file->iformat->name;
    streams->seconds = d.file->duration > 0 ? double(d.file->duration) / AV_TIME_BASE : 0;
    d.videoIndex = av_find_best_stream(d.file, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    d.audioIndex = av_find_best_stream(d.file, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (d.videoIndex >= 0) {
        AVStream* stream = d.file->streams[d.videoIndex];
        d.video = OpenDecoder(stream);
        streams->videoCodec = avcodec_get_name(stream->codecpar->codec_id);
        streams->width = stream->codecpar->width;
        streams->height = stream->codecpar->height;
        streams->fps = av_q2d(stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate);
    }
    if (d.audioIndex >= 0) {
        AVStream* stream = d.file->streams[d.audioIndex];
        d.audio = OpenDecoder(stream);
        streams->audioCodec = avcodec_get_name(stream->codecpar->codec_id);
        streams->sampleRate = stream->codecpar->sample_rate;
        streams->channels = stream->codecpar->ch_layout.nb_channels;
    }
    if ((d.videoIndex >= 0 && d.video == nullptr) || (d.audioIndex >= 0 && d.audio == nullptr)) {
        *error = "no decoder for a stream of '" + path + "'";
        return false;
    }
    while (av_read_frame(d.file, d.packet) >= 0) {
        AVCodecContext* context = d.packet->stream_index == d.videoIndex   ? d.video
                                  : d.packet->stream_index == d.audioIndex ? d.audio
                                                                           : nullptr;
        if (context != nullptr && avcodec_send_packet(context, d.packet) == 0)
            Drain(d, context, keep, streams);
        av_packet_unref(d.packet);
    }
    for (AVCodecContext* context : {d.video, d.audio}) {
        if (context != nullptr && avcodec_send_packet(context, nullptr) == 0)
            Drain(d, context, keep, streams);
    }
    return true;
}

} // namespace vxtest
