// The peer: libvisual 0.4's scope actor ("lv_scope") drawing into an RGB32
// picture of its own, its audio analysis included, one block per frame.

// One second of 1024-frame blocks at 44.1 kHz: the pool a real-time player has.
constexpr int kRealTimePoolBlocks = 43;
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

struct _VisActor;
struct _VisAudio;
struct _VisVideo;

// [one thread] Made once per figure; libvisual starts on first use and is
// never shut down, as a player keeps it.
class LvScope {
public:
    // libvisual's sample pool keeps one second of wall-clock samples and walks
    // them every frame: fed in real time it holds about 43 blocks, fed back to
    // back it grows to thousands. `blocksPerPool` > 0 keeps it at real-time
    // size by starting a fresh audio object every that many blocks (43: one
    // second of 1024-frame blocks at 44.1 kHz), as libvisual drops older
    // samples; 0 keeps one pool for the scope's life.
    LvScope(int width, int height, int blocksPerPool = 0);
    ~LvScope();
    LvScope(const LvScope&) = delete;
    LvScope& operator=(const LvScope&) = delete;

    // Empty when the actor cannot be made; `Error` says why.
    bool Valid() const { return fActor != nullptr; }
    const std::string& Error() const { return fError; }

    // One frame: `values` interleaved 16-bit stereo samples in, the picture
    // drawn. Answers the picture's first byte.
    const void* Draw(const int16* samples, size_t values);

private:
    _VisActor* fActor = nullptr;
    _VisAudio* fAudio = nullptr;
    _VisVideo* fVideo = nullptr;
    std::string fError;
    int fBlocksPerPool = 0;
    int fBlocksInPool = 0;
};
