#include "interface/plugin_interface.h"

/* A plug-in written in plain C fills its records exactly like this. */
static int32_t c_direct(void* data, void* bits, const short* samples, const short* frame, int32_t count,
                        void* reserved) {
    (void)data, (void)bits, (void)samples, (void)frame, (void)count, (void)reserved;
    return 0;
}

/* extern: in C++ a const record would have internal linkage and go unused. */
extern const visual_ops c_plugin_ops;
const visual_ops c_plugin_ops = {VX_VISUAL_OPS_MAGIC, VX_OPS_VERSION, 0, 0, 0, 0, 0, 0, 0, 0, 0, c_direct};
