// Embers: a visual plug-in for Vortaxis, built with the SDK outside the
// Vortaxis source tree. Two fires burn in the cell, fed by the spectrum: the
// left channel's warm one on the left, the right channel's cold one on the
// right, the low end of each in the middle. Copy this folder to start a
// plug-in of your own.
//
// What the engine calls, and from where:
//   instantiate, screen_modified, destroy  the thread that adds or removes the
//                                          plug-in, or changes the split
//   direct                                 the render thread of the cell
//   file_changed                           the player's thread
// so every entry takes the instance's own lock. Nothing is allocated while
// drawing: the buffers follow the cell's size in screen_modified.

#include <stdint.h>
#include <string.h>

#include <mutex>
#include <vector>

#include "interface/plugin_interface.h"
#include "platform/app/Application.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Screen.h"
#include "platform/server/AppServer.h"
#include "platform/support/Errors.h"
#include "platform/support/GraphicsDefs.h"
#include "platform/support/Rect.h"

namespace {

// The fire burns on a grid of one cell per kBlock x kBlock pixels: flames
// then rise as fast, and look the same, in a 640 x 480 cell and in an 80 x 60 one.
constexpr int32 kBlock = 4;
// Fire steps per frame: how fast the flames climb.
constexpr int kStepsPerFrame = 2;

struct Embers {
    std::mutex lock;
    int32 width = 0; // of the cell, in pixels
    int32 height = 0;
    color_space space = B_NO_COLOR_SPACE;
    int32 gridWidth = 0;
    int32 gridHeight = 0;
    std::vector<uint16_t> heat; // 8.8 fixed point, gridWidth x gridHeight, top row first
    uint16_t cooling = 0;       // heat lost per row climbed
    uint32_t pixels[2][256];    // heat -> pixel, warm and cold, in the cell's colour space
    uint32_t random = 0x9e3779b9u;
    bool songChanged = false;
};

// Heat 0..255 as a colour: black, then deep red, orange, yellow and white for
// the warm fire; black, indigo, blue, cyan and white for the cold one.
rgb_color FireColor(int heat, bool cold) {
    auto ramp = [](int value, int from, int to) -> uint8 {
        if (value <= from)
            return 0;
        if (value >= to)
            return 255;
        return uint8((value - from) * 255 / (to - from));
    };
    const uint8 low = ramp(heat, 0, 110), mid = ramp(heat, 70, 190), high = ramp(heat, 160, 255);
    return cold ? make_color(high, mid, low, 255) : make_color(low, mid, high, 255);
}

uint32_t Pack(color_space space, rgb_color c, uint8 paletteIndex) {
    switch (space) {
    case B_CMAP8:
        return paletteIndex;
    case B_RGB15:
    case B_RGBA15: // 5-5-5, red in bits 10-14
        return uint32_t(((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3));
    case B_RGB16: // 5-6-5, red in the top bits
        return uint32_t(((c.red >> 3) << 11) | ((c.green >> 2) << 5) | (c.blue >> 3));
    case B_RGB32: // blue in the lowest byte, then green, then red; top byte 0
        return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
    default:
        return 0;
    }
}

bool Handled(color_space space) {
    return space == B_CMAP8 || space == B_RGB15 || space == B_RGBA15 || space == B_RGB16 || space == B_RGB32;
}

uint32_t NextRandom(Embers* embers) {
    uint32_t x = embers->random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return embers->random = x;
}

// The bottom row: each column's heat from one spectrum value. Low values sit
// in the middle, the left channel spreads to the left, the right one to the right.
void Feed(Embers* embers, const short* frame, int32 count) {
    const int32 pairs = count / 2;
    const int32 used = pairs > 4 ? pairs / 4 : pairs; // the upper bins are mostly quiet
    const int32 w = embers->gridWidth;
    const int32 half = w / 2;
    uint16_t* bottom = &embers->heat[size_t(embers->gridHeight - 1) * size_t(w)];
    for (int32 x = 0; x < w; x++) {
        const bool right = x >= half;
        const int32 side = right ? w - half : half;
        const int32 distance = right ? x - half : half - 1 - x; // 0 in the middle
        // Squared, so the bass gets the most columns.
        const int64_t spread = int64_t(distance) * distance * used / (int64_t(side) * side + 1);
        const int32 bin = int32(spread < used ? spread : used - 1);
        int32 value = used > 0 ? frame[2 * bin + (right ? 1 : 0)] : 0;
        value = value < 0 ? -value : value;
        // Loudness on a log scale: 32767 is 15 bits, so 17 per bit fills 0..255.
        int32 level = 0;
        while (value > 0) {
            level += 17;
            value >>= 1;
        }
        if (level > 255)
            level = 255;
        // Louder columns catch fire more often: tongues of flame, not a wall.
        if (int32(NextRandom(embers) % 256u) >= level)
            level /= 4;
        bottom[x] = uint16_t(level << 8);
    }
}

// One step of the fire: every cell takes the heat from below it, drifting a
// little to one side or the other, loses some at random, and so climbs one row.
void Burn(Embers* embers) {
    const int32 w = embers->gridWidth, h = embers->gridHeight;
    for (int32 y = 0; y + 1 < h; y++) {
        uint16_t* row = &embers->heat[size_t(y) * size_t(w)];
        const uint16_t* below = row + w;
        for (int32 x = 0; x < w; x++) {
            const uint32_t random = NextRandom(embers);
            int32 from = x + int32(random % 3) - 1;
            from = from < 0 ? 0 : (from >= w ? w - 1 : from);
            const uint32_t left = below[from > 0 ? from - 1 : from], right = below[from + 1 < w ? from + 1 : from];
            // Two rows down as well: the flame keeps its shape as it climbs.
            const uint32_t further = y + 2 < h ? below[w + from] : below[from];
            const uint32_t sum = (left + below[from] + right + further) / 4u;
            const uint32_t loss = embers->cooling * ((random >> 8) % 4u) / 2u;
            row[x] = uint16_t(sum > loss ? sum - loss : 0);
        }
    }
}

template <typename Pixel> void Paint(const Embers* embers, void* bits) {
    Pixel* out = static_cast<Pixel*>(bits);
    const int32 half = embers->gridWidth / 2;
    for (int32 y = 0; y < embers->height; y++) {
        const int32 gy = y * embers->gridHeight / embers->height;
        const uint16_t* row = &embers->heat[size_t(gy) * size_t(embers->gridWidth)];
        for (int32 x = 0; x < embers->width; x++) {
            const int32 gx = x * embers->gridWidth / embers->width;
            *out++ = Pixel(embers->pixels[gx >= half][row[gx] >> 8]);
        }
    }
}

// One edge of a cell rectangle in pixels; nothing below one pixel.
int32 Extent(float low, float high) {
    const float extent = high - low + 1.0f;
    return extent >= 1.0f && extent < 1e6f ? int32(extent) : 0;
}

} // namespace

extern "C" {

static void embers_file_changed(void* data, char*) {
    Embers* embers = static_cast<Embers*>(data);
    std::lock_guard guard(embers->lock);
    embers->songChanged = true;
}

static int32_t embers_screen_modified(void* data, BRect frame, color_space space, mini_screen, int32_t) {
    Embers* embers = static_cast<Embers*>(data);
    // The palette of an 8-bit screen is the window server's: ask it before
    // taking the lock, never while drawing.
    uint8 index[2][256] = {};
    if (space == B_CMAP8) {
        BScreen screen(B_MAIN_SCREEN_ID);
        for (int fire = 0; fire < 2; fire++) {
            for (int heat = 0; heat < 256; heat++)
                index[fire][heat] = screen.IndexForColor(FireColor(heat, fire == 1));
        }
    }

    std::lock_guard guard(embers->lock);
    embers->width = Extent(frame.left, frame.right);
    embers->height = Extent(frame.top, frame.bottom);
    embers->space = space;
    embers->gridWidth = embers->width > kBlock ? embers->width / kBlock : 1;
    embers->gridHeight = embers->height > kBlock ? embers->height / kBlock : 1;
    embers->heat.assign(size_t(embers->gridWidth) * size_t(embers->gridHeight), 0);
    // A full-heat flame dies out about two thirds of the way up.
    embers->cooling = uint16_t((255u << 8) * 3u / (2u * uint32_t(embers->gridHeight) + 1u));
    for (int fire = 0; fire < 2; fire++) {
        for (int heat = 0; heat < 256; heat++)
            embers->pixels[fire][heat] = Pack(space, FireColor(heat, fire == 1), index[fire][heat]);
    }
    return 0;
}

// 0: drawn, keep the cell. B_TIMED_OUT: a new song began, so the cell goes to
// the chain's next plug-in. -1: no cell to draw yet, or a colour space this
// plug-in cannot draw; the engine removes it.
static int32_t embers_direct(void* data, void* bits, const short*, const short* frame, int32_t count, void*) {
    Embers* embers = static_cast<Embers*>(data);
    std::lock_guard guard(embers->lock);
    if (!Handled(embers->space) || embers->width == 0 || embers->height == 0)
        return B_ERROR;
    if (embers->songChanged) {
        embers->songChanged = false;
        return B_TIMED_OUT;
    }
    for (int step = 0; step < kStepsPerFrame; step++) {
        Feed(embers, frame, count);
        Burn(embers);
    }
    switch (embers->space) {
    case B_CMAP8:
        Paint<uint8_t>(embers, bits);
        break;
    case B_RGB32:
        Paint<uint32_t>(embers, bits);
        break;
    default:
        Paint<uint16_t>(embers, bits);
        break;
    }
    return 0;
}

static visual_ops embers_ops = {
    VX_VISUAL_OPS_MAGIC,
    VX_OPS_VERSION,
    embers_file_changed,
    nullptr, // filter: the engine's own
    nullptr, // configure: no settings
    nullptr,
    nullptr,
    nullptr,
    embers_screen_modified,
    nullptr, // restart: the fire carries on where it was
    nullptr, // window_filter: no window of its own, so cells only
    embers_direct,
};

static visual_ops* embers_instantiate(void** data, const char*, const char*, uint32_t, plugin_info*) {
    *data = new Embers;
    return &embers_ops;
}

static void embers_destroy(visual_ops*, void* data) {
    delete static_cast<Embers*>(data);
}

static const char kAboutText[] = "Embers by the Vortaxis authors: a fire for each channel\n"
                                 "Made with the Vortaxis plug-in SDK\n";

static int32_t embers_about() {
    BAlert* alert = new BAlert("About Embers", kAboutText, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    return alert->Go();
}

static plugin_descriptor embers_descriptor = {
    VX_PLUGIN_DESCRIPTOR_MAGIC,
    VX_DESCRIPTOR_VERSION,
    "sdk-embers",
    VX_PLUGIN_VERSION,
    VX_VISUAL_PLUGIN_FLAG,
    "Embers",
    kAboutText,
    embers_about,
    nullptr, // no settings outside an instance
    embers_instantiate,
    embers_destroy,
};

static plugin_descriptor* embers_list[] = {&embers_descriptor, nullptr};

// The one name the image exports.
__attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return embers_list;
}

} // extern "C"

// Started as a program, the image shows its about box.
int main(int, char**) {
    BApplication* application = new BApplication("application/x-vnd.vortaxis-embers");
    embers_about();
    delete application;
    app_server_stop();
    return 0;
}
