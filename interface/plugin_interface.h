/* The plug-in interface shared by the host player, the engine image and every
   visual plug-in image. Plain C: static records of 32-bit words and function
   pointers with C linkage; every entry receives the instance pointer `data`
   first, and callers never look inside it.

   On a 32-bit machine every word is 32 bits (the host-facing table is 28 bytes,
   the engine-facing one 48). On a 64-bit machine the field order and the 32-bit
   fields stay as they are and pointer fields are pointers. */
#ifndef VORTAXIS_PLUGIN_INTERFACE_H
#define VORTAXIS_PLUGIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
/* The platform layer defines these; here they only cross the interface. A BRect
   is a trivially copyable record of four floats passed by value. */
class BMessage;
class BView;
class BRect;
enum color_space : int32_t;
extern "C" {
#else
typedef struct BMessage BMessage;
typedef struct BView BView;
typedef struct BRect {
    float left, top, right, bottom;
} BRect;
typedef int32_t color_space;
#endif

#define VX_PLUGIN_DESCRIPTOR_MAGIC 0x64657363u /* 'desc' */
#define VX_VISUAL_OPS_MAGIC 0x76697375u        /* 'visu' */
#define VX_DESCRIPTOR_VERSION 3
#define VX_OPS_VERSION 3
#define VX_PLUGIN_VERSION 1
/* The bit of `flags` that marks a visual plug-in; the engine keeps only these. */
#define VX_VISUAL_PLUGIN_FLAG 4u

/* The screen split: 0 to 3 for 1, 4, 16 or 64 cells. Crosses as an int32. */
typedef int32_t mini_screen;

/* Passed by the host to the engine's instantiate; nobody reads it. */
typedef struct plugin_info plugin_info;

typedef struct visual_ops visual_ops;

/* [host thread: the player's song change] path: valid for this call only. */
typedef void (*vx_file_changed_func)(void* data, char* path);
/* [host audio thread] samples: `count` interleaved 16-bit stereo values, read only,
   valid for this call only. Returns 0 when the block was taken or dropped, -1 once
   the engine is quitting. */
typedef int32_t (*vx_filter_func)(void* data, short* samples, int32_t count, void* reserved);
/* [window thread of the caller] Returns a view the caller places in a window of its
   own and then owns, or null for none. */
typedef BView* (*vx_configure_func)(void* data);
/* [thread that adds the subscriber or changes the split] frame: the cell's drawing
   rectangle from (0, 0); space: the off-screen picture's colour space; cell: the
   cell index given at add time, negative for the separate chain. Result ignored. */
typedef int32_t (*vx_screen_modified_func)(void* data, BRect frame, color_space space, mini_screen mode,
                                           int32_t cell);
/* [render thread of the instance's cell] Called before the head of a chain renders
   again. bits: first byte of the cell's region, valid for this call only. */
typedef void (*vx_restart_func)(void* data, void* bits, int32_t zero);
/* [separate-window render thread] Draws one frame into the instance's own window.
   samples/frame: `count` values each, read only, valid for this call only.
   Returns 0 to stay, anything else to be removed in this frame. */
typedef int32_t (*vx_window_filter_func)(void* data, const short* samples, const short* frame, int32_t count,
                                         void* reserved);
/* [render thread of the instance's cell] Draws one frame into the cell's region.
   bits: first byte of the region, valid for this call only; frame/samples: read only,
   valid for this call only. Returns 0 to keep the turn, B_TIMED_OUT to pass it on,
   anything else to be removed. */
typedef int32_t (*vx_direct_func)(void* data, void* bits, const short* samples, const short* frame,
                                  int32_t count, void* reserved);

/* The operation table of one instance. The host-facing table (the engine's) ends
   after `reserved6`; the engine-facing one (a visual plug-in's) is complete. */
struct visual_ops {
    uint32_t magic;      /* 'visu' */
    int32_t ops_version; /* 3 */
    vx_file_changed_func file_changed;
    vx_filter_func filter;       /* the engine's audio entry; null in a visual plug-in */
    vx_configure_func configure; /* null: the instance has no configuration */
    void* reserved5;
    void* reserved6;
    void* reserved7;
    vx_screen_modified_func screen_modified;
    vx_restart_func restart; /* optional */
    vx_window_filter_func window_filter;
    vx_direct_func direct;
};

/* The first seven words, as the host player sees the engine's table. */
typedef struct visual_ops_host {
    uint32_t magic;
    int32_t ops_version;
    vx_file_changed_func file_changed;
    vx_filter_func filter;
    vx_configure_func configure;
    void* reserved5;
    void* reserved6;
} visual_ops_host;

/* [control panel's window thread] Shows the plug-in's about box; result ignored. */
typedef int32_t (*vx_about_func)(void);
/* [control panel's window thread] A configuration view for the plug-in as a whole,
   outside any instance, or null. The caller owns the view. */
typedef BView* (*vx_descriptor_configure_func)(BMessage* message);
/* [thread that adds the subscriber] Creates one instance, stores its instance pointer
   through `data` and returns its table, or null on failure (the caller then calls
   destroy(null, *data)). The table and instance stay valid until destroy. */
typedef visual_ops* (*vx_instantiate_func)(void** data, const char* name, const char* path, uint32_t flags,
                                           plugin_info* info);
/* [the thread that removes the subscriber, a render thread after a failure code, or
   the engine's teardown] Ends the instance; the caller never touches `data` again. */
typedef void (*vx_destroy_func)(visual_ops* ops, void* data);

typedef struct plugin_descriptor {
    uint32_t magic;             /* 'desc' */
    int32_t descriptor_version; /* 3 */
    const char* id;
    int32_t plugin_version; /* 1 */
    uint32_t flags;         /* VX_VISUAL_PLUGIN_FLAG marks a visual plug-in */
    const char* name;       /* shown in the control panel's lists and as a settings window's title */
    const char* about_text; /* credit text: a credit line and a contact line, each ended by '\n' */
    vx_about_func about;    /* or null */
    vx_descriptor_configure_func configure; /* or null */
    vx_instantiate_func instantiate;
    vx_destroy_func destroy;
} plugin_descriptor;

/* [any thread] The one exported entry of every image: a null-terminated array of
   descriptor pointers, static and constant for the image's life. */
typedef plugin_descriptor** (*vx_get_plugin_list_func)(void);

#define VX_GET_PLUGIN_LIST_SYMBOL "get_plugin_list"

#ifdef __cplusplus
}
#define VX_STATIC_ASSERT static_assert
#else
#define VX_STATIC_ASSERT _Static_assert
#endif

#if UINTPTR_MAX == 0xffffffffu
VX_STATIC_ASSERT(sizeof(plugin_descriptor) == 44, "plugin_descriptor is 11 words");
VX_STATIC_ASSERT(sizeof(visual_ops_host) == 28, "the host-facing table is 28 bytes");
VX_STATIC_ASSERT(sizeof(visual_ops) == 48, "the engine-facing table is 48 bytes");
VX_STATIC_ASSERT(offsetof(visual_ops, direct) == 44, "direct is word 11");
VX_STATIC_ASSERT(offsetof(plugin_descriptor, destroy) == 40, "destroy is word 10");
#else
VX_STATIC_ASSERT(offsetof(plugin_descriptor, id) == 8, "natural offsets");
VX_STATIC_ASSERT(offsetof(plugin_descriptor, plugin_version) == 16, "natural offsets");
VX_STATIC_ASSERT(offsetof(plugin_descriptor, flags) == 20, "natural offsets");
VX_STATIC_ASSERT(offsetof(plugin_descriptor, name) == 24, "natural offsets");
VX_STATIC_ASSERT(offsetof(plugin_descriptor, destroy) == 64, "natural offsets");
VX_STATIC_ASSERT(sizeof(plugin_descriptor) == 72, "natural size");
VX_STATIC_ASSERT(offsetof(visual_ops, file_changed) == 8, "natural offsets");
VX_STATIC_ASSERT(offsetof(visual_ops, reserved6) == 40, "natural offsets");
VX_STATIC_ASSERT(sizeof(visual_ops_host) == 48, "natural size of the host-facing table");
VX_STATIC_ASSERT(offsetof(visual_ops, screen_modified) == 56, "natural offsets");
VX_STATIC_ASSERT(offsetof(visual_ops, direct) == 80, "natural offsets");
VX_STATIC_ASSERT(sizeof(visual_ops) == 88, "natural size");
#endif
VX_STATIC_ASSERT(sizeof(mini_screen) == 4, "mini_screen crosses as an int32");
/* Images built elsewhere read the records as words, in this order, at any word size. */
VX_STATIC_ASSERT(offsetof(plugin_descriptor, magic) == 0 &&
                     offsetof(plugin_descriptor, descriptor_version) == 4,
                 "the descriptor starts with its magic and version words");
VX_STATIC_ASSERT(sizeof(((plugin_descriptor*)0)->flags) == 4, "flags is one 32-bit word");
VX_STATIC_ASSERT(offsetof(visual_ops, magic) == 0 && offsetof(visual_ops, ops_version) == 4,
                 "the table starts with its magic and version words");
VX_STATIC_ASSERT(offsetof(visual_ops_host, configure) == offsetof(visual_ops, configure) &&
                     offsetof(visual_ops_host, reserved6) == offsetof(visual_ops, reserved6) &&
                     sizeof(visual_ops_host) == offsetof(visual_ops, reserved7),
                 "the host-facing table is a prefix of the full one");
VX_STATIC_ASSERT(offsetof(visual_ops, direct) + sizeof(void*) == sizeof(visual_ops),
                 "direct is the last word");
/* The magic words spell their four characters, most significant first. */
VX_STATIC_ASSERT(VX_PLUGIN_DESCRIPTOR_MAGIC == (('d' << 24) | ('e' << 16) | ('s' << 8) | 'c'), "'desc'");
VX_STATIC_ASSERT(VX_VISUAL_OPS_MAGIC == (('v' << 24) | ('i' << 16) | ('s' << 8) | 'u'), "'visu'");

#endif /* VORTAXIS_PLUGIN_INTERFACE_H */
