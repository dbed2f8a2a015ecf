// What the sdl backends share: SDL video started once, the display's
// descriptor to sleep on, and reading pixels a direct window may be writing.
#pragma once

#include <SDL.h>

#include "platform/kernel/OS.h"

// [server thread, server lock held] Starts SDL video once for the life of
// the process; false when no display can be opened.
bool sdl_start_video();

// [server thread] The display connection's descriptor (readable when the
// display sends something), or -1 when SDL does not say.
int sdl_display_descriptor(SDL_Window* window);

// [any thread] Copies `from` (inside `source`) to (x, y) of `target`, cut to
// what lies inside `target`: row by row with the C library's memcpy when
// both are XRGB 8888 (SDL's own copy is slower), else through
// SDL_BlitSurface. Answers the part of `target` written (empty: none).
SDL_Rect sdl_copy_rect(SDL_Surface* source, SDL_Rect from, SDL_Surface* target, int x, int y);

// [server thread, server lock held] The display's whole size (of the one
// `window` is on, when given) and the part a window may take; false without
// a display.
bool sdl_display_size(SDL_Window* window, int32* width, int32* height);
bool sdl_usable_display_size(int32* width, int32* height);

// [a thread of ours about to end] Frees what SDL keeps for the calling
// thread (its error message, its thread-local values): SDL frees that itself
// only for threads it made, so every thread of ours that ends after calling
// SDL would lose it.
void sdl_thread_ending();

// Without a descriptor to sleep on, input is looked at this often.
constexpr bigtime_t kSdlPollMicroseconds = 16000;

// GCC says it builds for ThreadSanitizer with a macro, Clang with a feature.
#if defined(__SANITIZE_THREAD__)
#define VX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VX_THREAD_SANITIZER 1
#endif
#endif

#if defined(VX_THREAD_SANITIZER)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

// Reading pixels while a direct window writes into them races by design, as
// a display's scan-out does: a torn picture lasts one frame.
class ScanOut {
public:
#if defined(VX_THREAD_SANITIZER)
    ScanOut() {
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    }
    ~ScanOut() {
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    }
#else
    ScanOut() {}
    ~ScanOut() {}
#endif
    ScanOut(const ScanOut&) = delete;
    ScanOut& operator=(const ScanOut&) = delete;
};
