// Where the player's sound comes from: a source of interleaved 16-bit stereo
// frames read from front to back. A file decoded with libsndfile is one; a
// live source (a capture device) is another. The decoder thread reads it into
// a bounded buffer (host/audio/stream_buffer.h), so a source never has to hold more
// than what one Read asks for.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

namespace vxplay {

// FrameCount() of a source whose length is not known before it ends (a live
// source): it plays until it stops delivering or the player ends.
inline constexpr int64 kUnknownLength = int64(1) << 62;

class SoundStream {
public:
    virtual ~SoundStream() = default;

    // [any thread] Frames a second; at least 1. Fixed for the stream's life.
    virtual int32 SampleRate() const = 0;

    // [any thread] Frames in all as announced before reading (a file's
    // header), or kUnknownLength. A file may deliver fewer when it breaks off.
    virtual int64 FrameCount() const = 0;

    // [decoder thread] Reads up to `frames` frames (2 values each) into
    // `out`, in order. Answers how many were read (fewer than asked is fine),
    // 0 once the stream is over, -1 when it cannot go on, with one line in
    // `error` that names the source. A live source may block waiting for
    // sound, but returns within about a tenth of a second even when nothing
    // arrived (answering kNothingYet), so that the buffer can be closed
    // promptly.
    virtual int64 Read(int16* out, int64 frames, std::string& error) = 0;

    // [any thread] The title from the source's tags; empty when it has none.
    virtual std::string Title() const { return ""; }
};

// Read()'s answer from a live source that has nothing yet but is not over.
inline constexpr int64 kNothingYet = -2;

} // namespace vxplay
