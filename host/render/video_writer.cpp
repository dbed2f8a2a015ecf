/*
 * Encodes pictures and sound with FFmpeg and writes them to a container in a PartialFile. Open
 * sets up both encoders, the file and the header. AddPicture converts a picture to the encoder's
 * pixel format, while AddSound resamples into a queue that is cut into encoder-sized frames; both
 * paths meet in Encode, which hands packets to the muxer. Finish empties every stage in that
 * order, writes the trailer and commits the file. Everything lives in State, whose destructor
 * cleans up after a failure at any stage, and Open must succeed before anything is added.
 */
#include "host/render/video_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "host/render/partial_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vxplay {

namespace {

// Bytes swscale may read beyond a picture's last row.
constexpr size_t kConversionPadding = 64;

// FFmpeg's own lines (settings, statistics, a library it could not load)
// are kept from standard error; the last error among them is added to our
// message, which is the one the user sees.
std::mutex gLogLock;
// Guarded by gLogLock, since FFmpeg may log from its encoder threads.
std::string gLastLibraryError;

// FFmpeg's levels grow as messages matter less, so anything above AV_LOG_ERROR is dropped. A later
// error replaces an earlier one.
void KeepLibraryError(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_ERROR)
        return;
    char line[512];
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
    std::string text = line;
    // Without the "[mjpeg @ 0x...] " FFmpeg puts before it.
    if (size_t end = text.find("] "); text.rfind('[', 0) == 0 && end != std::string::npos)
        text.erase(0, end + 2);
    // The text ends up inside parentheses in our one-line message, so its line break and full stop
    // go.
    while (!text.empty() && (text.back() == '\n' || text.back() == '.'))
        text.pop_back();
    std::lock_guard guard(gLogLock);
    gLastLibraryError = text;
}

// The callback is process-wide and installed once. Clearing the kept line stops an error from an
// earlier video being blamed for a failure in this one.
void KeepLibraryLinesQuiet() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&KeepLibraryError); });
    std::lock_guard guard(gLogLock);
    gLastLibraryError.clear();
}

// Takes the kept line out as it uses it, so the same detail is not attached to a second message.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    std::string said = text;
    std::lock_guard guard(gLogLock);
    if (!gLastLibraryError.empty())
        said += " (" + std::exchange(gLastLibraryError, std::string()) + ")";
    return said;
}

// Bytes FFmpeg gathers before each write to the file.
constexpr int kWriteBuffer = 1 << 16;

// The container is written through the temporary file's own descriptor: it
// was created exclusively, and opening it again by name could follow a link
// put there meanwhile. (FFmpeg 5 declares the data without const; newer ones
// with it.)
int WriteToFile(void* opaque, uint8_t* data, int size) {
    int fd = *static_cast<int*>(opaque);
    int left = size;
    const uint8_t* next = data;
    // write may take only part of the data: if 40000 of 65536 bytes go through, the next turn
    // offers the other 25536. An interrupted call is simply repeated.
    while (left > 0) {
        ssize_t wrote = write(fd, next, size_t(left));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return AVERROR(errno);
        next += wrote;
        left -= int(wrote);
    }
    return size;
}

// Muxers such as MP4's go back to fill in sizes they learn only at the end, so the output must be
// seekable.
int64_t SeekInFile(void* opaque, int64_t offset, int whence) {
    int fd = *static_cast<int*>(opaque);
    // This is a question about the file's size, not a move; the position must stay where it is.
    if (whence == AVSEEK_SIZE) {
        struct stat status {};
        return fstat(fd, &status) == 0 ? int64_t(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek, so it is masked off.
    off_t at = lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// Lossless RGB where the encoder takes it, so that a lossless codec keeps the
// picture to the pixel; else 4:2:0, which every player shows.
AVPixelFormat PickPixelFormat(const AVCodec* codec) {
    // Motion JPEG takes only the full range (its other formats need a
    // compliance switch).
    const AVPixelFormat limited = codec->id == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    // In order of preference. The outer loop below runs over this list, so our order decides and
    // not the encoder's.
    const AVPixelFormat preferred[] = {AV_PIX_FMT_BGR0, AV_PIX_FMT_RGB24, AV_PIX_FMT_GBRP, limited};
    if (codec->pix_fmts == nullptr)
        return AV_PIX_FMT_YUV420P;
    for (AVPixelFormat wanted : preferred)
        for (const AVPixelFormat* each = codec->pix_fmts; *each != AV_PIX_FMT_NONE; each++)
            if (*each == wanted)
                return wanted;
    // None of the preferred formats is offered, so the encoder's first one is used and swscale
    // converts to it.
    return codec->pix_fmts[0];
}

// The nearest rate the encoder supports, or the wanted one when it lists none. Opus has no 44100,
// so such sound goes to 48000. On a tie the rate listed first stays.
int32 PickSampleRate(const AVCodec* codec, int32 wanted) {
    if (codec->supported_samplerates == nullptr)
        return wanted;
    int32 best = codec->supported_samplerates[0];
    for (const int* each = codec->supported_samplerates; *each != 0; each++)
        if (std::abs(*each - wanted) < std::abs(best - wanted))
            best = *each;
    return best;
}

// The encoder's first format will do, because the resampler converts to it anyway.
AVSampleFormat PickSampleFormat(const AVCodec* codec) {
    return codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
}

// The encoder's threads and look-ahead hold whole pictures each: left to
// itself x264 takes one and a half threads a core, and a 4K video then needs
// gigabytes. These keep a render near 1 GB at 4K (docs/vxplay.md) and leave
// small videos all the threads they can use.
struct EncoderMemory {
    int threads;
    int lookahead; // pictures
};

// Limits are inclusive and go by pixel count, not by shape. On 16 cores, 1920x1080 gets 6 threads
// and 10 pictures of look-ahead, while 1920x1200 already falls in the next step with 4 and 8. A
// failed core count (-1) becomes 1.
EncoderMemory ChooseEncoderMemory(int32 width, int32 height) {
    const int64 pixels = int64(width) * height;
    const int cores = int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    if (pixels <= 1280 * 720)
        return {std::min(cores, 8), 10};
    if (pixels <= 1920 * 1080)
        return {std::min(cores, 6), 10};
    if (pixels <= 3840 * 2160)
        return {std::min(cores, 4), 8};
    return {std::min(cores, 2), 4};
}

// Settings that make each encoder's result good to watch without being slow.
void TuneVideoEncoder(AVCodecContext* context, const std::string& name) {
    const EncoderMemory memory = ChooseEncoderMemory(context->width, context->height);
    context->thread_count = memory.threads;
    if (name == "libx264") {
        av_opt_set(context->priv_data, "preset", "veryfast", 0);
        av_opt_set(context->priv_data, "crf", "18", 0);
        // Each picture looked ahead is held in memory, so this is bounded along with the threads.
        av_opt_set_int(context->priv_data, "rc-lookahead", memory.lookahead, 0);
    } else if (name == "libx265") {
        // x265 writes its own settings to standard error otherwise.
        av_opt_set(context->priv_data, "x265-params", "log-level=error", 0);
    } else if (name == "libvpx-vp9") {
        av_opt_set(context->priv_data, "deadline", "realtime", 0);
        av_opt_set(context->priv_data, "cpu-used", "8", 0);
        av_opt_set(context->priv_data, "crf", "30", 0);
        // libvpx holds a constant quality from crf only when no bit rate is set; FFmpeg's default
        // rate would otherwise cap it.
        context->bit_rate = 0;
    }
}

} // namespace

// Everything one video needs. The output context keeps the address of `fd`, so a State must not
// move while it is open; VideoWriter holds it by pointer.
struct VideoWriter::State {
    VideoFormat format;
    PartialFile file;
    int fd = -1; // the file's, for the callbacks
    AVFormatContext* muxer = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // The input rate the resampler was built for; a block at another rate makes Resample build a
    // new one.
    int32 resamplerRate = 0;
    // Converted sound waiting until there is enough for a whole encoder frame.
    AVAudioFifo* fifo = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    // The encoded size, which can be a row or column less than the format's.
    int32 videoWidth = 0, videoHeight = 0;
    std::vector<uint8> canvas; // the picture as swscale reads it
    // Pictures handed over so far, and so also the timestamp of the next one.
    int64 pictures = 0;
    int64 soundFrames = 0; // encoded so far, at the encoder's rate

    // Works from any half-built state, as the FFmpeg calls here accept null pointers and the rest
    // are checked. The body runs before the members are destroyed, so CloseOutput can still flush
    // through the file's open descriptor.
    ~State() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        if (fifo != nullptr)
            av_audio_fifo_free(fifo);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (muxer != nullptr) {
            CloseOutput();
            avformat_free_context(muxer);
        }
        // The file, unless committed, is removed by its own destructor.
    }

    // Frees the writing context; AVERROR of the first failed write, else 0.
    int CloseOutput() {
        if (muxer == nullptr || muxer->pb == nullptr)
            return 0;
        avio_flush(muxer->pb);
        // Read before the context is freed. FFmpeg remembers a write error here, including one
        // from the flush just above.
        int status = muxer->pb->error;
        // Freed through the context because FFmpeg may have replaced the buffer we gave it.
        // Freeing the context then sets pb to null, which makes a second call do nothing.
        av_freep(&muxer->pb->buffer);
        avio_context_free(&muxer->pb);
        return status;
    }

    bool OpenVideo(std::string& error);
    bool OpenAudio(std::string& error);
    bool Encode(AVCodecContext* context, AVStream* stream, AVFrame* frame, std::string& error);
    bool Resample(const int16* samples, int64 frames, int32 rate, std::string& error);
    bool EncodeSound(bool last, std::string& error);
};

// Needs the muxer to exist, because its flags affect the encoder, and an encoder name the
// libraries know. The stream is added only after the encoder opens, since its parameters are
// copied from the opened context.
bool VideoWriter::State::OpenVideo(std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(format.target.videoEncoder.c_str());
    video = avcodec_alloc_context3(codec);
    if (video == nullptr) {
        error = "cannot set up the video encoder";
        return false;
    }
    AVPixelFormat pixels = PickPixelFormat(codec);
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(pixels);
    // Subsampled colour needs whole pairs of pixels: the odd last row or
    // column is left out.
    videoWidth = format.width & ~((1 << layout->log2_chroma_w) - 1);
    // A shift of 1 masks off the lowest bit, so 767 rows become 766; a shift of 0, as with RGB,
    // keeps them all.
    videoHeight = format.height & ~((1 << layout->log2_chroma_h) - 1);
    video->width = videoWidth;
    video->height = videoHeight;
    video->pix_fmt = pixels;
    // One tick is one picture, so timestamps are simply picture numbers.
    video->time_base = AVRational{1, format.fps};
    video->framerate = AVRational{format.fps, 1};
    // A key picture at least every two seconds (60 pictures at 30 fps) keeps seeking quick.
    video->gop_size = format.fps * 2;
    if ((layout->flags & AV_PIX_FMT_FLAG_RGB) == 0) {
        // swscale's conversion is BT.601, in the limited range but for the
        // full-range (JPEG) formats; say so.
        const bool full =
            pixels == AV_PIX_FMT_YUVJ420P || pixels == AV_PIX_FMT_YUVJ422P || pixels == AV_PIX_FMT_YUVJ444P;
        video->colorspace = AVCOL_SPC_SMPTE170M;
        video->color_range = full ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    }
    // Some containers keep the codec's headers once at the front and not in the packets. The
    // encoder must know this before it is opened.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // After the size is set, which the thread choice reads, and before avcodec_open2, which reads
    // the options.
    TuneVideoEncoder(video, format.target.videoEncoder);
    if (int status = avcodec_open2(video, codec, nullptr); status < 0) {
        error = "cannot open the video encoder '" + format.target.videoEncoder + "': " + AvError(status);
        return false;
    }
    videoStream = avformat_new_stream(muxer, nullptr);
    picture = av_frame_alloc();
    if (videoStream == nullptr || picture == nullptr ||
        avcodec_parameters_from_context(videoStream->codecpar, video) < 0) {
        error = "cannot set up the video stream";
        return false;
    }
    // Only a request: writing the header may change the stream's time base, which is why Encode
    // rescales each packet.
    videoStream->time_base = video->time_base;
    picture->format = pixels;
    picture->width = videoWidth;
    picture->height = videoHeight;
    if (av_frame_get_buffer(picture, 0) < 0) {
        error = "cannot set up the video stream";
        return false;
    }
    // Both sizes are equal, so this converts pixels without resizing the picture.
    scaler = sws_getContext(videoWidth, videoHeight, AV_PIX_FMT_RGB24, videoWidth, videoHeight, pixels,
                            SWS_POINT, nullptr, nullptr, nullptr);
    if (scaler == nullptr) {
        error = "cannot convert the screen's pixels for the video encoder";
        return false;
    }
    return true;
}

bool VideoWriter::State::OpenAudio(std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(format.target.audioEncoder.c_str());
    audio = avcodec_alloc_context3(codec);
    if (audio == nullptr) {
        error = "cannot set up the audio encoder";
        return false;
    }
    // May differ from the format's rate; Resample bridges the two.
    audio->sample_rate = PickSampleRate(codec, format.sampleRate);
    audio->sample_fmt = PickSampleFormat(codec);
    audio->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    audio->time_base = AVRational{1, audio->sample_rate};
    // FLAC is lossless, so a target bit rate has no meaning for it.
    if (format.target.audioEncoder != "flac")
        audio->bit_rate = 192000;
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER)
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int status = avcodec_open2(audio, codec, nullptr); status < 0) {
        error = "cannot open the audio encoder '" + format.target.audioEncoder + "': " + AvError(status);
        return false;
    }
    audioStream = avformat_new_stream(muxer, nullptr);
    sound = av_frame_alloc();
    // 4096 is only the starting room; the queue grows when more is written.
    fifo = av_audio_fifo_alloc(audio->sample_fmt, 2, 4096);
    if (audioStream == nullptr || sound == nullptr || fifo == nullptr ||
        avcodec_parameters_from_context(audioStream->codecpar, audio) < 0) {
        error = "cannot set up the audio stream";
        return false;
    }
    audioStream->time_base = audio->time_base;
    return true;
}

// Sends one frame, or null to flush, then writes out every packet that is ready. Packets may
// belong to earlier frames, and a frame may yield none. EAGAIN means the encoder wants more input
// and EOF that a flush is complete; both are the normal way out.
bool VideoWriter::State::Encode(AVCodecContext* context, AVStream* stream, AVFrame* frame,
                                std::string& error) {
    if (int status = avcodec_send_frame(context, frame); status < 0) {
        error = "the encoder failed: " + AvError(status);
        return false;
    }
    for (;;) {
        int status = avcodec_receive_packet(context, packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return true;
        if (status < 0) {
            error = "the encoder failed: " + AvError(status);
            return false;
        }
        // A picture lasts one frame; encoders that reorder leave it unsaid,
        // and the container would then end the video a frame early.
        if (context == video && packet->duration == 0)
            packet->duration = 1;
        // From the encoder's ticks to the container's: with a stream base of 1/1000, picture 3 at
        // 30 fps becomes 100.
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves it blank, so the one packet serves the
        // whole video. It also orders sound and pictures by time.
        if (status = av_interleaved_write_frame(muxer, packet); status < 0) {
            error = "cannot write the video '" + format.path + "': " + AvError(status);
            return false;
        }
    }
}

// Converts sound to the encoder's rate and format and queues it; null samples with 0 frames drain
// what the resampler holds back. When the rate changes, it calls itself once with the old rate, so
// that call goes straight to the draining, and then builds a new resampler.
bool VideoWriter::State::Resample(const int16* samples, int64 frames, int32 rate, std::string& error) {
    if (resampler != nullptr && rate != resamplerRate) {
        // What the old rate still holds goes first.
        if (!Resample(nullptr, 0, resamplerRate, error))
            return false;
        swr_free(&resampler);
    }
    if (resampler == nullptr) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resampler, &stereo, audio->sample_fmt, audio->sample_rate, &stereo,
                                AV_SAMPLE_FMT_S16, rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            error = "cannot convert the sound for the audio encoder";
            return false;
        }
        resamplerRate = rate;
    }
    // An upper bound that includes samples held from earlier calls. Zero, as when draining an
    // empty resampler, leaves nothing to do.
    int room = swr_get_out_samples(resampler, int(frames));
    if (room <= 0)
        return true;
    uint8** converted = nullptr;
    if (av_samples_alloc_array_and_samples(&converted, nullptr, 2, room, audio->sample_fmt, 0) < 0) {
        error = "out of memory for the sound";
        return false;
    }
    const uint8* in[] = {reinterpret_cast<const uint8*>(samples)};
    int got = swr_convert(resampler, converted, room, samples ? in : nullptr, int(frames));
    bool stored = got >= 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(converted), got) == got;
    // All channels share the one block that starts at the first pointer; the array of pointers is
    // a separate allocation.
    av_freep(&converted[0]);
    av_freep(&converted);
    if (!stored)
        error = "cannot convert the sound for the audio encoder";
    return stored;
}

// Cuts the queue into frames of the size the encoder demands and leaves the remainder for later
// unless `last`. With 2500 samples and a size of 1024, two frames go out and 452 wait.
bool VideoWriter::State::EncodeSound(bool last, std::string& error) {
    // Zero means the encoder takes any size, so 1024 is as good as another.
    int size = audio->frame_size > 0 ? audio->frame_size : 1024;
    bool small = (audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    while (av_audio_fifo_size(fifo) >= size || (last && av_audio_fifo_size(fifo) > 0)) {
        int take = std::min(size, av_audio_fifo_size(fifo));
        // The encoder may still hold the previous buffer, so each frame gets a new one.
        av_frame_unref(sound);
        // An encoder that cannot take a short last frame gets a full one: 452 samples left over
        // become 1024, the rest silence.
        sound->nb_samples = take < size && !small ? size : take;
        sound->format = audio->sample_fmt;
        sound->sample_rate = audio->sample_rate;
        sound->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        if (av_frame_get_buffer(sound, 0) < 0) {
            error = "out of memory for the sound";
            return false;
        }
        // Before the read, which overwrites only the first `take` samples and leaves silence after
        // them.
        av_samples_set_silence(sound->data, 0, sound->nb_samples, 2, audio->sample_fmt);
        av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), take);
        // Counted in samples, matching the encoder's time base of one over its rate.
        sound->pts = soundFrames;
        soundFrames += sound->nb_samples;
        if (!Encode(audio, audioStream, sound, error))
            return false;
    }
    return true;
}

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

// The encoders are opened before the file is created, so a setting they refuse leaves the disk
// untouched. The header comes last, as it needs both streams. Opening again drops the earlier
// State, along with its file if that was not committed.
bool VideoWriter::Open(const VideoFormat& format, std::string& error) {
    KeepLibraryLinesQuiet();
    fState = std::make_unique<State>();
    State& s = *fState;
    s.format = format;
    s.packet = av_packet_alloc();
    const AVOutputFormat* container = av_guess_format(format.target.muxer.c_str(), nullptr, nullptr);
    if (s.packet == nullptr || container == nullptr ||
        avformat_alloc_output_context2(&s.muxer, container, nullptr, format.path.c_str()) < 0) {
        error = "cannot set up the container for '" + format.path + "'";
        return false;
    }
    if (!s.OpenVideo(error) || !s.OpenAudio(error))
        return false;
    if (!s.file.Create(format.path, error))
        return false;
    s.fd = s.file.Descriptor();
    auto* buffer = static_cast<unsigned char*>(av_malloc(kWriteBuffer));
    // Opened for writing only, so there is no read callback.
    s.muxer->pb = buffer == nullptr ? nullptr
                                    : avio_alloc_context(buffer, kWriteBuffer, 1, &s.fd, nullptr,
                                                         &WriteToFile, &SeekInFile);
    if (s.muxer->pb == nullptr) {
        // Without a context the buffer still belongs to us.
        av_free(buffer);
        error = "out of memory for the video '" + format.path + "'";
        return false;
    }
    if (int status = avformat_write_header(s.muxer, nullptr); status < 0) {
        error = "cannot write the video '" + format.path + "': " + AvError(status);
        return false;
    }
    return true;
}

// The same set-up as Open on a State of its own, but the header goes to memory and no file is
// made. No packet is allocated because nothing is encoded.
bool VideoWriter::Try(const VideoFormat& format, std::string& error) {
    KeepLibraryLinesQuiet();
    State s;
    s.format = format;
    const AVOutputFormat* container = av_guess_format(format.target.muxer.c_str(), nullptr, nullptr);
    if (container == nullptr ||
        avformat_alloc_output_context2(&s.muxer, container, nullptr, format.path.c_str()) < 0) {
        error = "cannot set up the container for '" + format.path + "'";
        return false;
    }
    if (!s.OpenVideo(error) || !s.OpenAudio(error)) {
        error = "cannot render '" + format.path + "': " + error;
        return false;
    }
    // The header into memory: the container takes these streams.
    if (int status = avio_open_dyn_buf(&s.muxer->pb); status < 0) {
        error = "out of memory for the video '" + format.path + "'";
        return false;
    }
    int status = avformat_write_header(s.muxer, nullptr);
    uint8_t* header = nullptr;
    // Needed whether or not the header succeeded: this frees the memory context and hands us its
    // bytes to free.
    avio_close_dyn_buf(s.muxer->pb, &header);
    av_free(header);
    // The context is gone already, and ~State would otherwise close it again.
    s.muxer->pb = nullptr;
    if (status < 0) {
        error = "cannot render '" + format.path + "': " + AvError(status);
        return false;
    }
    return true;
}

// `rgb` holds packed rows of width * 3 bytes with no gaps between them.
bool VideoWriter::AddPicture(const uint8* rgb, int32 width, int32 height, std::string& error) {
    State& s = *fState;
    // swscale's vector code reads past the end of its input rows, so the
    // picture goes into a buffer of our own with room to spare; a picture of
    // another size lands on black from its top-left corner.
    const size_t stride = size_t(s.videoWidth) * 3;
    s.canvas.resize(stride * s.videoHeight + kConversionPadding);
    // A 640-wide picture in an 800-wide video copies 1920 bytes a row and blackens the other 480;
    // a wider one is cut at the right edge.
    const size_t copied = size_t(std::clamp(width, 0, s.videoWidth)) * 3;
    for (int32 y = 0; y < s.videoHeight; y++) {
        uint8* row = &s.canvas[size_t(y) * stride];
        const size_t kept = y < height ? copied : 0;
        std::memcpy(row, rgb + size_t(y) * size_t(width) * 3, kept);
        std::memset(row + kept, 0, stride - kept);
    }
    const uint8* source = s.canvas.data();
    // The encoder may still be reading the last picture, in which case this gives the frame a
    // buffer of its own.
    if (av_frame_make_writable(s.picture) < 0) {
        error = "out of memory for the pictures";
        return false;
    }
    const uint8* planes[] = {source};
    const int strides[] = {int(stride)};
    sws_scale(s.scaler, planes, strides, 0, s.videoHeight, s.picture->data, s.picture->linesize);
    // At 30 fps picture 45 shows at 1.5 seconds. The count rises even if encoding then fails.
    s.picture->pts = s.pictures++;
    return s.Encode(s.video, s.videoStream, s.picture, error);
}

// An empty block succeeds without touching the resampler, where no samples would mean draining it.
// Sound short of a whole encoder frame stays queued for the next call.
bool VideoWriter::AddSound(const int16* samples, int64 frames, int32 rate, std::string& error) {
    State& s = *fState;
    return frames <= 0 || (s.Resample(samples, frames, rate, error) && s.EncodeSound(false, error));
}

// The order follows the data: the resampler's rest goes to the queue, the queue to the encoder,
// and both encoders are flushed before the trailer, after which no packet may follow. An early
// failure leaves the temporary file for ~State to remove.
bool VideoWriter::Finish(std::string& error) {
    State& s = *fState;
    if (s.resampler != nullptr && !s.Resample(nullptr, 0, s.resamplerRate, error))
        return false;
    if (!s.EncodeSound(true, error) || !s.Encode(s.video, s.videoStream, nullptr, error) ||
        !s.Encode(s.audio, s.audioStream, nullptr, error))
        return false;
    if (int status = av_write_trailer(s.muxer); status < 0) {
        error = "cannot write the video '" + s.format.path + "': " + AvError(status);
        return false;
    }
    // The trailer may still sit in the write buffer, so a full disk can show only here, and it
    // must show before the file gets its real name.
    if (int status = s.CloseOutput(); status < 0) {
        error = "cannot write the video '" + s.format.path + "': " + AvError(status);
        return false;
    }
    return s.file.Commit(error);
}

// Zero before Open, so a caller can use it as the video's clock from the start.
int64 VideoWriter::Pictures() const {
    return fState ? fState->pictures : 0;
}

} // namespace vxplay
