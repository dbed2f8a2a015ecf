// A loadable image that is no plug-in: it exports a function, but not
// get_plugin_list.
extern "C" __attribute__((visibility("default"))) int vx_not_a_plugin() {
    return 42;
}
