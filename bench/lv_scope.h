// The peer: libvisual 0.4's scope actor ("lv_scope") drawing into an RGB32
// picture of its own, its audio analysis included, one block per frame.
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
    LvScope(int width, int height);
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
};
