#include "host/audio/stream_buffer.h"

#include <algorithm>
#include <cstring>

namespace vxplay {

namespace {

// Frames the decoder asks the stream for at a time.
constexpr int64 kDecodeFrames = 4096;

std::string Clock(int64 frames, int32 rate) {
    int64 seconds = frames / rate;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

} // namespace

StreamBuffer::StreamBuffer(std::unique_ptr<SoundStream> stream, std::string name, int32 framesPerBlock,
                           int64 capacity)
    : fStream(std::move(stream)), fName(std::move(name)), fSampleRate(fStream->SampleRate()),
      fFramesPerBlock(framesPerBlock), fCapacity(capacity), fRing(size_t(capacity) * 2, 0),
      fFrameCount(fStream->FrameCount()) {}

std::unique_ptr<StreamBuffer> StreamBuffer::Start(std::unique_ptr<SoundStream> stream, std::string name,
                                                  int32 framesPerBlock, std::string& error, int64 capacity) {
    capacity = std::max(
        {capacity > 0 ? capacity : kMinimumCapacityFrames, 4 * int64(framesPerBlock), 2 * kDecodeFrames});
    std::unique_ptr<StreamBuffer> buffer(
        new StreamBuffer(std::move(stream), std::move(name), framesPerBlock, capacity));
    buffer->fThread =
        spawn_thread(&StreamBuffer::ThreadEntry, "vxplay decoder", B_NORMAL_PRIORITY, buffer.get());
    if (buffer->fThread < 0 || resume_thread(buffer->fThread) != B_OK) {
        error = "cannot start the decoder thread";
        buffer->fThread = -1;
        return nullptr;
    }
    return buffer;
}

StreamBuffer::~StreamBuffer() {
    Close();
    if (fThread >= 0) {
        status_t ignored;
        wait_for_thread(fThread, &ignored);
    }
}

status_t StreamBuffer::ThreadEntry(void* self) {
    static_cast<StreamBuffer*>(self)->Decode();
    return B_OK;
}

int64 StreamBuffer::Room(int64 written) const {
    // Sequentially consistent, as the readers' stores and fWakeAt: see AwaitRoom.
    int64 oldest =
        std::min(fBlocksFrom.load(std::memory_order_seq_cst), fSoundAt.load(std::memory_order_seq_cst));
    return fCapacity - (written - std::min(oldest, written));
}

void StreamBuffer::Decode() {
    std::string error;
    for (;;) {
        if (fClosed.load())
            return EndAt(fWritten.load(), "");
        int64 written = fWritten.load(std::memory_order_relaxed);
        int64 announced = fFrameCount.load(std::memory_order_relaxed);
        if (written >= announced)
            return EndAt(written, "");
        int64 wanted = std::min(kDecodeFrames, announced - written);
        if (Room(written) < wanted) {
            // Full: it sleeps until a quarter of the ring is free and then
            // fills it in one go, rather than waking for every read's worth.
            AwaitRoom(written, std::max(wanted, fCapacity / 4));
            continue;
        }
        int64 slot = written % fCapacity;
        int64 got = fStream->Read(&fRing[size_t(slot) * 2], std::min(wanted, fCapacity - slot), error);
        if (got == kNothingYet)
            continue;
        if (got < 0)
            return EndAt(written, error);
        if (got == 0) {
            // Some formats only estimate their length (MP3 without an index);
            // a second short is a cut file, not an estimate.
            if (announced == kUnknownLength || announced - written < fSampleRate)
                return EndAt(written, "");
            return EndAt(written, "'" + fName + "' breaks off at " + Clock(written, fSampleRate) +
                                      " of the " + Clock(announced, fSampleRate) + " it announces");
        }
        fWritten.store(written + got, std::memory_order_release);
        std::lock_guard lock(fLock);
        fChanged.notify_all();
    }
}

// The decoder publishes fWakeAt before it checks the room again, and each
// reader publishes its position before it reads fWakeAt and the other
// reader's position, all sequentially consistent: whichever of the three
// stores comes last in their single order, its thread then sees the other
// two. If it is the decoder's, it sees the room; if a reader's, that reader
// sees what the decoder waits for and both positions, and bumps the word,
// which the decoder read before its check, so the wait returns at once.
void StreamBuffer::AwaitRoom(int64 written, int64 wanted) {
    const uint32 seen = fRoomEvent.load(std::memory_order_acquire);
    fWakeAt.store(written + wanted - fCapacity, std::memory_order_seq_cst);
    if (Room(written) < wanted && !fClosed.load())
        fRoomEvent.wait(seen, std::memory_order_acquire);
    fWakeAt.store(kNoSound, std::memory_order_relaxed);
}

void StreamBuffer::WakeDecoder() {
    // The room comes from the reader further behind: the other one passing
    // the mark first is no reason to wake.
    const int64 oldest =
        std::min(fBlocksFrom.load(std::memory_order_seq_cst), fSoundAt.load(std::memory_order_seq_cst));
    if (oldest < fWakeAt.load(std::memory_order_seq_cst))
        return;
    fRoomEvent.fetch_add(1, std::memory_order_release);
    fRoomEvent.notify_one();
}

void StreamBuffer::EndAt(int64 frames, const std::string& failure) {
    std::lock_guard lock(fLock);
    fFailure = failure;
    fFrameCount.store(std::min(frames, fFrameCount.load()), std::memory_order_release);
    fEnded.store(true);
    fChanged.notify_all();
}

void StreamBuffer::CopyOut(int64 from, int64 count, int16* out) const {
    int64 slot = from % fCapacity;
    int64 first = std::min(count, fCapacity - slot);
    std::memcpy(out, &fRing[size_t(slot) * 2], size_t(first) * 2 * sizeof(int16));
    if (count > first)
        std::memcpy(out + first * 2, fRing.data(), size_t(count - first) * 2 * sizeof(int16));
}

bool StreamBuffer::ReadBlock(int64 index, int16* out) {
    if (index < 0)
        return false;
    const int64 first = index * fFramesPerBlock;
    const int64 blockEnd = first + fFramesPerBlock;
    std::unique_lock lock(fLock);
    // Everything before this block may go: the decoder gets the room now.
    const int64 from = std::max(fBlocksFrom.load(std::memory_order_relaxed), first);
    fBlocksFrom.store(from, std::memory_order_seq_cst);
    WakeDecoder();
    fChanged.wait(lock, [&] {
        return fClosed.load() || fEnded.load() ||
               fWritten.load(std::memory_order_acquire) >= std::min(blockEnd, FrameCount());
    });
    int64 end = std::min(fWritten.load(std::memory_order_acquire), FrameCount());
    if (fClosed.load() || first >= end)
        return false;
    lock.unlock();
    int64 count = std::min(blockEnd, end) - first;
    CopyOut(first, count, out);
    std::memset(out + count * 2, 0, size_t(fFramesPerBlock - count) * 2 * sizeof(int16));
    fBlocksFrom.store(blockEnd, std::memory_order_seq_cst);
    WakeDecoder();
    return true;
}

void StreamBuffer::StartSound(int64 frame) {
    fSoundAt.store(std::max<int64>(frame, 0), std::memory_order_release);
}

void StreamBuffer::StopSound() {
    fSoundAt.store(kNoSound, std::memory_order_seq_cst);
    WakeDecoder();
}

void StreamBuffer::Take(int16* out, int64 frames) {
    int64 at = fSoundAt.load(std::memory_order_relaxed);
    int64 end = std::min(fWritten.load(std::memory_order_acquire), FrameCount());
    int64 available = std::clamp<int64>(end - at, 0, frames);
    if (available > 0)
        CopyOut(at, available, out);
    std::memset(out + available * 2, 0, size_t(frames - available) * 2 * sizeof(int16));
    fSoundAt.store(at + frames, std::memory_order_seq_cst);
    WakeDecoder();
}

std::string StreamBuffer::Failure() const {
    std::lock_guard lock(fLock);
    return fFailure;
}

void StreamBuffer::Close() {
    {
        std::lock_guard lock(fLock);
        fClosed.store(true);
        fChanged.notify_all();
    }
    fRoomEvent.fetch_add(1, std::memory_order_release);
    fRoomEvent.notify_all();
}

} // namespace vxplay
