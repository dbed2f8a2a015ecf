#include "engine/SubscriberItem.h"

SubscriberItem::SubscriberItem(plugin_descriptor* descriptor, int32 chain, int32 position)
    : BStringItem(descriptor->name, 0, true), fDescriptor(descriptor), fChain(chain), fPosition(position) {}

SubscriberItem::~SubscriberItem() = default;
