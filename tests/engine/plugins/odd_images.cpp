// Images that offer no visual plug-in, for the loading tests. Which one is
// built is chosen by VX_ODD_IMAGE:
//   1  exports a function, but not get_plugin_list
//   2  get_plugin_list answers an array that begins with its null pointer
//   3  get_plugin_list answers no array at all

#include "interface/plugin_interface.h"

#if VX_ODD_IMAGE == 1
extern "C" __attribute__((visibility("default"))) int not_a_plugin_list() {
    return 0;
}
#elif VX_ODD_IMAGE == 2
namespace {
plugin_descriptor* gEmpty[] = {nullptr};
}
extern "C" __attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return gEmpty;
}
#else
extern "C" __attribute__((visibility("default"))) plugin_descriptor** get_plugin_list() {
    return nullptr;
}
#endif

int main() {
    return 0;
}
