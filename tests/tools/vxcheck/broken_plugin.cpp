// A small visual plug-in, correct as built with VX_BROKEN=0, and broken in one
// way each for the other values, for vxcheck's tests:
//    1 descriptor magic      2 no visual flag        3 direct slot null
//    4 writes past region    5 writes into frame     6 direct hangs
//    7 unknown answer        8 crashes in direct     9 destroy leaks
//   10 destroy leaves a thread running              11 credit text unended
// It draws a plain level into its region in every colour space.

#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "interface/plugin_interface.h"
#include "platform/support/Rect.h"

#ifndef VX_BROKEN
#error "VX_BROKEN chooses the fault"
#endif

namespace {

struct Instance {
    int32_t width = 0, height = 0, bytesPerPixel = 0;
    std::atomic<int> calls{0};
    void* hoard = nullptr;
    pthread_t worker{};
};

int32_t BytesPerPixel(color_space space) {
    switch (int32_t(space)) {
    case 0x0004: // B_CMAP8
        return 1;
    case 0x0005: // B_RGB16
    case 0x0010: // B_RGB15
    case 0x2010: // B_RGBA15
        return 2;
    case 0x0008: // B_RGB32
        return 4;
    default:
        return 0;
    }
}

[[maybe_unused]] void* Idle(void*) {
    for (;;)
        pause();
    return nullptr;
}

extern "C" {

int32_t ScreenModified(void* data, BRect frame, color_space space, mini_screen, int32_t) {
    Instance* instance = static_cast<Instance*>(data);
    instance->width = int32_t(frame.right - frame.left) + 1;
    instance->height = int32_t(frame.bottom - frame.top) + 1;
    instance->bytesPerPixel = BytesPerPixel(space);
    return 0;
}

int32_t Direct(void* data, void* bits, const short*, const short* frame, int32_t count, void*) {
    Instance* instance = static_cast<Instance*>(data);
    const size_t bytes = size_t(instance->width) * size_t(instance->height) * size_t(instance->bytesPerPixel);
    const int call = ++instance->calls;
    if (bytes == 0)
        return -1;
    memset(bits, count > 0 ? (frame[0] & 0x7f) : 0, bytes);
#if VX_BROKEN == 4
    static_cast<unsigned char*>(bits)[bytes] = 1;
#elif VX_BROKEN == 5
    const_cast<short*>(frame)[0] = 0;
#elif VX_BROKEN == 6
    if (call == 2)
        Idle(nullptr);
#elif VX_BROKEN == 7
    return 1;
#elif VX_BROKEN == 8
    // Not null itself, which the undefined-behaviour sanitizer would catch
    // first: a stray pointer of the first page.
    static volatile uintptr_t stray = 16;
    if (call == 2)
        *reinterpret_cast<volatile int*>(stray) = 0;
#elif VX_BROKEN == 13
    if (call == 3)
        exit(0);
#endif
    (void)call;
    return 0;
}

int32_t WindowFilter(void*, const short*, const short*, int32_t, void*) {
    return 0;
}

visual_ops gOps = {
    VX_VISUAL_OPS_MAGIC,
    VX_OPS_VERSION,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    ScreenModified,
    nullptr,
    WindowFilter,
#if VX_BROKEN == 3
    nullptr,
#else
    Direct,
#endif
};

visual_ops* Instantiate(void** data, const char*, const char*, uint32_t, plugin_info*) {
#if VX_BROKEN == 14
    Idle(nullptr);
#endif
    Instance* instance = new Instance;
    instance->hoard = malloc(64 * 1024);
    memset(instance->hoard, 1, 64 * 1024);
#if VX_BROKEN == 10
    pthread_create(&instance->worker, nullptr, Idle, nullptr);
#endif
    *data = instance;
    return &gOps;
}

void Destroy(visual_ops*, void* data) {
    Instance* instance = static_cast<Instance*>(data);
#if VX_BROKEN != 9
    free(instance->hoard);
#endif
    delete instance;
}

plugin_descriptor gDescriptor = {
#if VX_BROKEN == 1
    0x64657378u, // 'desx'
#else
    VX_PLUGIN_DESCRIPTOR_MAGIC,
#endif
    VX_DESCRIPTOR_VERSION,
    "fft-test-plain",
    VX_PLUGIN_VERSION,
#if VX_BROKEN == 2
    0u,
#else
    VX_VISUAL_PLUGIN_FLAG,
#endif
    "Plain",
#if VX_BROKEN == 11
    "A test image\nno contact",
#else
    "A test image\nno contact\n",
#endif
    nullptr,
    nullptr,
    Instantiate,
    Destroy,
};
plugin_descriptor* gList[] = {&gDescriptor, nullptr};

#if VX_BROKEN == 12
// Ends whatever process loads it, as a careless "initialisation failed" does.
__attribute__((constructor)) void ExitOnLoad() {
    exit(0);
}
#endif

__attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return gList;
}

} // extern "C"

} // namespace

int main() {
    return 0;
}
