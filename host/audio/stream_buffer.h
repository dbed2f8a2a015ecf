// A sound stream decoded a bounded amount ahead on a thread of its own, so
// that memory does not grow with the length of what plays, and neither the
// feeder nor the sound device's callback ever decodes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/audio/block_stream.h"
#include "host/audio/sound_stream.h"
#include "platform/kernel/OS.h"

namespace vxplay {

// A ring of decoded frames with two readers: the feeder (whole blocks, in
// order, possibly skipping) and the sound output (frame by frame from where
// the sound started). The decoder thread "vxplay decoder" writes only where
// both readers are done, so each frame is decoded once and kept until the
// slower reader has passed it.
//
// Hand-over without locks where the sound callback is involved: the decoder
// publishes how far it has decoded (release), each reader publishes how far
// it has read (release), and each side reads the other's figure (acquire)
// before touching the ring. The feeder waits for the decoder on a condition
// variable. The decoder, when the ring is full, waits on an event word
// (fRoomEvent) and says from which reader position on it has room
// (fWakeAt); a reader that, with the other one, has passed that position
// bumps the word and wakes it, with no lock, so that the sound callback may
// do it too. A full ring is refilled once a quarter of it is free.
class StreamBuffer final : public BlockStream {
public:
    // Frames held ahead when the blocks are small: about three seconds at
    // 44.1 kHz, 512 KiB.
    static constexpr int64 kMinimumCapacityFrames = int64(1) << 17;

    // [feeder thread] Takes over `stream` (`name` names it in messages) and
    // starts decoding it. `capacity` in frames (0: the default) is raised to
    // hold at least four blocks. Null with a message when the thread cannot
    // be started.
    static std::unique_ptr<StreamBuffer> Start(std::unique_ptr<SoundStream> stream, std::string name,
                                               int32 framesPerBlock, std::string& error, int64 capacity = 0);

    // [feeder thread] Closes the stream and waits for the decoder to end. The
    // sound output must no longer read it.
    ~StreamBuffer() override;
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    int32 SampleRate() const override { return fSampleRate; }
    int32 FramesPerBlock() const override { return fFramesPerBlock; }
    int64 FrameCount() const override { return fFrameCount.load(std::memory_order_acquire); }
    bool ReadBlock(int64 index, int16* out) override;
    void StartSound(int64 frame) override;
    void StopSound() override;
    // [sound callback] Never blocks, allocates nothing.
    void Take(int16* out, int64 frames) override;
    int64 Position() const override { return fSoundAt.load(std::memory_order_acquire); }
    std::string Failure() const override;
    void Close() override;

    // [any thread] Frames decoded so far, and the ring's size in frames.
    int64 Decoded() const { return fWritten.load(std::memory_order_acquire); }
    int64 Capacity() const { return fCapacity; }

private:
    StreamBuffer(std::unique_ptr<SoundStream> stream, std::string name, int32 framesPerBlock, int64 capacity);
    static status_t ThreadEntry(void* self);
    void Decode();
    // Room for the decoder: frames it may write without overtaking a reader.
    int64 Room(int64 written) const;
    void EndAt(int64 frames, const std::string& failure);
    // [decoder thread] Sleeps until a reader may have made `wanted` frames of
    // room after `written`, or the buffer is closed.
    void AwaitRoom(int64 written, int64 wanted);
    // [any reader, after publishing its position] Wakes the decoder when it
    // waits for the readers to pass where both now are. Never blocks,
    // allocates nothing.
    void WakeDecoder();
    // Copies frames [from, from + count) of the ring, which must be held.
    void CopyOut(int64 from, int64 count, int16* out) const;

    static constexpr int64 kNoSound = INT64_MAX;

    std::unique_ptr<SoundStream> fStream; // decoder thread only, once started
    const std::string fName;
    const int32 fSampleRate;
    const int32 fFramesPerBlock;
    const int64 fCapacity;
    std::vector<int16> fRing; // fCapacity frames; frame f at slot f % fCapacity

    std::atomic<int64> fWritten{0};        // frames decoded
    std::atomic<int64> fFrameCount;        // announced, then the real end
    std::atomic<int64> fBlocksFrom{0};     // the feeder needs nothing before this
    std::atomic<int64> fSoundAt{kNoSound}; // the sound output's next frame
    std::atomic<bool> fEnded{false};       // the decoder is done
    std::atomic<bool> fClosed{false};
    // The decoder's wake-up: the reader position from which it has room
    // (kNoSound while it does not wait), and the word it sleeps on.
    std::atomic<int64> fWakeAt{kNoSound};
    std::atomic<uint32> fRoomEvent{0};

    mutable std::mutex fLock;
    std::condition_variable fChanged; // decoder to feeder, and Close()
    std::string fFailure;
    thread_id fThread = -1;
};

} // namespace vxplay
