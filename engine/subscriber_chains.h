// The engine's 65 subscriber chains: one per cell and the separate chain, with
// each cell's cursor (the member whose turn it is to draw).
//
// Owned by the engine. A chain is edited either under the data lock or, inside
// a frame, by the one render thread that owns it (while the frame thread holds
// the data lock); the cursors likewise.
#pragma once

#include "engine/render_crew.h"
#include "interface/plugin_interface.h"

// One subscriber: a visual plug-in instance in a chain. Also the node of the
// available list, where only `descriptor` and `next` are used.
struct subscriber_list {
    plugin_descriptor* descriptor;
    void* data;
    visual_ops* ops;
    subscriber_list* next;
};

// Ends the node's instance through its descriptor (a descriptor without
// destroy keeps its instance) and frees the node.
void destroy_subscriber(subscriber_list* node);

struct SubscriberChains {
    subscriber_list* cells[kCellCount] = {};
    subscriber_list* separate = nullptr;
    subscriber_list* cursors[kCellCount] = {};

    // The head of `chain`: 0 to 63 a cell chain, negative the separate chain,
    // above 63 none (null).
    subscriber_list** Head(int32 chain);
    // Destroys every member of the chain at `head`, first to last, and clears
    // the cursor of a cell chain.
    void Destroy(subscriber_list** head);
};
