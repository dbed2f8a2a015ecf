// One row of a control-panel list: a visual plug-in that is available, or one
// entry of a chain.
#pragma once

#include "interface/plugin_interface.h"
#include "platform/interface/ListItem.h"

class SubscriberItem : public BStringItem {
public:
    // [any thread, before the row joins a list] The text is the descriptor's
    // name. `chain` is -1 for an available row; `position` -1 marks an
    // available row, otherwise the entry's place in its chain from 0. The
    // descriptor is not owned: it lives as long as the image that made it.
    SubscriberItem(plugin_descriptor* descriptor, int32 chain, int32 position);
    ~SubscriberItem() override;

    // Fixed after construction, so that a row may be read by another window
    // while its list vouches for it (see ListRegistry).
    plugin_descriptor* fDescriptor;
    int32 fChain;
    int32 fPosition;
};
