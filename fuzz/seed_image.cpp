// A small whole image for the folder loader's seeds: one exported entry that
// answers an empty descriptor list. Built without coverage counters, because
// the fuzzer cannot follow an instrumented image that is unloaded again.

#include "interface/plugin_interface.h"

namespace {
plugin_descriptor* gList[] = {nullptr};
}

extern "C" __attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return gList;
}
