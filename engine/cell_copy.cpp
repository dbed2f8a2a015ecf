#include "engine/cell_copy.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Rows go in 32-byte moves inlined here, the last one overlapping the one
// before: cell rows are short in the finer splits (80 bytes in 8 bits at 64
// cells) and a call to memcpy per row costs more than the copy there. Rows
// under 32 bytes go to memcpy.
struct PlainMoves {
    static constexpr bool kStreams = false;
    static void Move32(uint8* target, const uint8* source) { memcpy(target, source, 32); }
    static void Stream32(uint8* target, const uint8* source) { memcpy(target, source, 32); }
    static void EndStreams() {}
};

#if defined(__x86_64__)
// One AVX instruction each way, where the processor has it. Large copies
// store past the caches: in real-time play the frame buffer was
// last written a frame (tens of milliseconds) ago and is no longer cached, so
// an ordinary store first reads each line from memory only to overwrite all of
// it, and a picture larger than the core's cache would push out what the next
// frame needs anyway.
struct AvxMoves {
    static constexpr bool kStreams = true;
    __attribute__((target("avx2"))) static void Move32(uint8* target, const uint8* source) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source)));
    }
    // `target` 32-byte aligned.
    __attribute__((target("avx2"))) static void Stream32(uint8* target, const uint8* source) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(target),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source)));
    }
    // Streamed stores are weakly ordered: they must be visible before the
    // frame is reported done.
    static void EndStreams() { _mm_sfence(); }
};
#endif

template <class Moves> inline void copy_row(uint8* target, const uint8* source, size_t bytes) {
    if (bytes < 32) {
        memcpy(target, source, bytes);
        return;
    }
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32)
        Moves::Move32(target + i, source + i);
    if (i < bytes)
        Moves::Move32(target + bytes - 32, source + bytes - 32);
}

// The same bytes as copy_row, the aligned middle of the row streamed; the
// unaligned ends overlap it with ordinary moves of the same bytes.
template <class Moves> inline void stream_row(uint8* target, const uint8* source, size_t bytes) {
    size_t i = (32 - (reinterpret_cast<uintptr_t>(target) & 31)) & 31;
    if (i != 0)
        Moves::Move32(target, source);
    for (; i + 32 <= bytes; i += 32)
        Moves::Stream32(target + i, source + i);
    if (i < bytes)
        Moves::Move32(target + bytes - 32, source + bytes - 32);
}

// Below these sizes the copy stays in the cache, where the next reader (the
// next frame's copy, the server presenting it) finds it.
constexpr size_t kStreamedRowBytes = 256;
constexpr size_t kStreamedRectBytes = 256 * 1024;

// Clip by clip, cell by cell: a cell's rows follow each other in the picture,
// so each cell is read front to back. The clips and the cells are disjoint,
// so the order does not change what the screen shows. `only` is one cell to
// copy, or -1 for all of them.
template <class Moves>
inline void copy_cells(const uint8* picture, const CellLayout& cells, uint8* frameBits, int32 bytesPerRow,
                       int32 windowLeft, int32 windowTop, const clipping_rect* clips, int32 clipCount,
                       int32 only) {
    const int32 n = cells.perSide;
    const int32 bpp = cells.bytesPerPixel;
    bool streams = false;
    for (int32 i = 0; i < clipCount; i++) {
        const clipping_rect& clip = clips[i];
        for (int32 r = 0; r < n; r++) {
            const int32 cellTop = windowTop + r * cells.height;
            const int32 y0 = std::max(clip.top, cellTop);
            const int32 y1 = std::min(clip.bottom, cellTop + cells.height - 1);
            if (y1 < y0)
                continue;
            for (int32 q = 0; q < n; q++) {
                if (only >= 0 && only != r * n + q)
                    continue;
                const int32 cellLeft = windowLeft + q * cells.width;
                const int32 x0 = std::max(clip.left, cellLeft);
                const int32 x1 = std::min(clip.right, cellLeft + cells.width - 1);
                if (x1 < x0)
                    continue;
                const size_t bytes = size_t(x1 - x0 + 1) * bpp;
                const uint8* source = picture + intptr_t(r * n + q) * cells.cellBytes +
                                      intptr_t(y0 - cellTop) * cells.rowBytes + intptr_t(x0 - cellLeft) * bpp;
                uint8* target = frameBits + intptr_t(y0) * bytesPerRow + intptr_t(x0) * bpp;
                const bool streamed = Moves::kStreams && bytes >= kStreamedRowBytes &&
                                      bytes * size_t(y1 - y0 + 1) >= kStreamedRectBytes;
                streams = streams || streamed;
                for (int32 y = y0; y <= y1; y++) {
                    if (streamed)
                        stream_row<Moves>(target, source, bytes);
                    else
                        copy_row<Moves>(target, source, bytes);
                    source += cells.rowBytes;
                    target += bytesPerRow;
                }
            }
        }
    }
    if (streams)
        Moves::EndStreams();
}

using CopyFunction = void (*)(const uint8*, const CellLayout&, uint8*, int32, int32, int32,
                              const clipping_rect*, int32, int32);

__attribute__((flatten)) void copy_plain(const uint8* picture, const CellLayout& cells, uint8* frameBits,
                                         int32 bytesPerRow, int32 windowLeft, int32 windowTop,
                                         const clipping_rect* clips, int32 clipCount, int32 only) {
    copy_cells<PlainMoves>(picture, cells, frameBits, bytesPerRow, windowLeft, windowTop, clips, clipCount,
                           only);
}

#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) void copy_avx(const uint8* picture, const CellLayout& cells,
                                                       uint8* frameBits, int32 bytesPerRow, int32 windowLeft,
                                                       int32 windowTop, const clipping_rect* clips,
                                                       int32 clipCount, int32 only) {
    copy_cells<AvxMoves>(picture, cells, frameBits, bytesPerRow, windowLeft, windowTop, clips, clipCount,
                         only);
}
#endif

// Chosen once, from what the processor has.
CopyFunction chosen_copy() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return copy_avx;
#endif
    return copy_plain;
}

CopyFunction copy_function() {
    static const CopyFunction copy = chosen_copy();
    return copy;
}

} // namespace

void copy_cells_to_screen(const uint8* picture, const CellLayout& cells, uint8* frameBits, int32 bytesPerRow,
                          int32 windowLeft, int32 windowTop, const clipping_rect* clips, int32 clipCount) {
    copy_function()(picture, cells, frameBits, bytesPerRow, windowLeft, windowTop, clips, clipCount, -1);
}

void copy_cell_to_screen(const uint8* picture, const CellLayout& cells, int32 cell, uint8* frameBits,
                         int32 bytesPerRow, int32 windowLeft, int32 windowTop, const clipping_rect* clips,
                         int32 clipCount) {
    if (cell < 0 || cell >= cells.perSide * cells.perSide)
        return;
    copy_function()(picture, cells, frameBits, bytesPerRow, windowLeft, windowTop, clips, clipCount, cell);
}
