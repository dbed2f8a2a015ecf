// The sound of one file as the feeder, the pacer and the sound output read
// it: consecutive blocks of a power-of-two number of frames for `filter`, and
// a running position for the sound device. Two kinds exist: a whole sound in
// memory (block_source.h: the demo song, tests) and a stream decoded a
// bounded amount ahead on a thread of its own (stream_buffer.h: files,
// live sources).
#pragma once

#include <string>

#include "host/audio/audio_output.h"
#include "platform/support/SupportDefs.h"

namespace vxplay {

class BlockStream : public SoundFeed {
public:
    // [any thread] Fixed for the stream's life.
    virtual int32 SampleRate() const = 0;
    virtual int32 FramesPerBlock() const = 0;
    // The `count` handed to `filter` with each block: two values a frame.
    int32 ValuesPerBlock() const { return FramesPerBlock() * 2; }

    // [any thread] Frames of real sound, not counting the padding of the
    // last block. Known from the start for a file; drops to where it broke
    // off once the decoder reaches the break (see Failure()).
    virtual int64 FrameCount() const = 0;
    int64 BlockCount() const { return (FrameCount() + FramesPerBlock() - 1) / FramesPerBlock(); }

    // [feeder thread] Copies block `index` (ValuesPerBlock() values, the last
    // block padded with silence) into `out`, waiting until it is decoded.
    // Indexes never go back: blocks before `index` may be dropped. False when
    // the block lies past the end (also an end found only now) or the stream
    // was closed.
    virtual bool ReadBlock(int64 index, int16* out) = 0;

    // [feeder thread, while no sound output reads the stream] The next
    // Take() starts at `frame` (not before the block ReadBlock read last).
    virtual void StartSound(int64 frame) = 0;
    // [feeder thread, once the output no longer reads] No sound reads on.
    virtual void StopSound() = 0;

    // [any thread] Empty, or one line saying how the stream broke off
    // ("cannot decode 'x.flac': ..."), once it has.
    virtual std::string Failure() const = 0;

    // [any thread] Ends every wait in ReadBlock (which then answers false)
    // and all decoding; for stopping the player. Never blocks.
    virtual void Close() = 0;
};

} // namespace vxplay
