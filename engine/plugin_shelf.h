// The plug-in shelf: the images loaded from the plug-in folders and the list
// of visual descriptors they offer, the "available list" the control panel
// reads.
//
// Owned by the engine. Filled on the host thread while the engine is built,
// then fixed until the teardown empties it: read from any thread without a
// lock.
#pragma once

#include "platform/kernel/image.h"

class BDirectory;
struct subscriber_list;

struct image_node {
    image_id image;
    image_node* next;
};

struct PluginShelf {
    image_node* images = nullptr;         // every image loaded, in load order
    subscriber_list* available = nullptr; // the visual descriptors, in load order
    // "FFT Plugins" beside the running program, or null.
    BDirectory* folder = nullptr;
    // Ours: the user's folder ($XDG_DATA_HOME/vortaxis/FFT Plugins), null when
    // it does not exist. Never created: only the user makes it.
    BDirectory* userFolder = nullptr;
};
