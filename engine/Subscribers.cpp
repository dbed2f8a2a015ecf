// The 65 subscriber chains, the available list as the control panel reads it,
// and the handlers that are told when a chain changes.
//
// Every chain is edited either under the data lock or, inside a frame, by the
// one render thread that owns it (while Input holds the data lock); so every
// operation here that reads or edits a chain outside a frame takes the lock.

#include <stdlib.h>

#include "engine/CellLayout.h"
#include "engine/FFTVisual.h"
#include "platform/app/Looper.h"
#include "platform/interface/Bitmap.h"

namespace {

// The link that points at the entry `position` of the chain at `head`, or at
// the chain's end when it is shorter.
subscriber_list** find_link(subscriber_list** head, uint32 position) {
    subscriber_list** link = head;
    for (uint32 i = 0; i < position && *link; i++)
        link = &(*link)->next;
    return link;
}

// The node at `position`, or null.
subscriber_list* find_entry(subscriber_list* head, uint32 position) {
    return *find_link(&head, position);
}

int32 chain_length(const subscriber_list* head) {
    int32 count = 0;
    for (const subscriber_list* node = head; node; node = node->next)
        count++;
    return count;
}

} // namespace

void destroy_subscriber(subscriber_list* node) {
    if (node->descriptor->destroy)
        node->descriptor->destroy(node->ops, node->data);
    free(node);
}

subscriber_list** SubscriberChains::Head(int32 chain) {
    if (chain < 0)
        return &separate;
    if (chain < kCellCount)
        return &cells[chain];
    return nullptr;
}

void SubscriberChains::Destroy(subscriber_list** head) {
    while (subscriber_list* node = *head) {
        *head = node->next;
        destroy_subscriber(node);
    }
    for (int32 cell = 0; cell < kCellCount; cell++) {
        if (head == &cells[cell])
            cursors[cell] = nullptr;
    }
}

subscriber_list** FFTVisual::ChainHead(int32 chain) {
    return fChains.Head(chain);
}

bool FFTVisual::AddSubscriber(plugin_descriptor* descriptor, int32 chain, uint32 position) {
    if (chain < 0)
        return AddSubscriber(&fChains.separate, descriptor, chain, position);
    // Before the range test and the add, whatever comes of them.
    PostUpdate();
    if (chain >= kCellCount)
        return false;
    // Adding to a cell is what shows the engine window. Only a hidden window is
    // shown, so that one Hide from the close box always hides it again.
    if (Lock()) {
        if (IsHidden())
            Show();
        Unlock();
    }
    return AddSubscriber(&fChains.cells[chain], descriptor, chain, position);
}

// instantiate runs before the node is reachable; the first screen_modified and
// the link step run under the data lock, so that neither meets a frame or a
// change of the split or the picture.
bool FFTVisual::AddSubscriber(subscriber_list** head, plugin_descriptor* descriptor, int32 chain,
                              uint32 position) {
    if (!descriptor || !descriptor->instantiate)
        return false;
    subscriber_list* node = static_cast<subscriber_list*>(malloc(sizeof(subscriber_list)));
    *node = {descriptor, nullptr, nullptr, nullptr};
    node->ops = descriptor->instantiate(&node->data, nullptr, nullptr, 0, nullptr);

    bool admitted = node->ops != nullptr;
    if (admitted && chain < 0)
        admitted = node->ops->window_filter && node->ops->direct;
    if (admitted && acquire_sem(fDataLock) != B_OK)
        admitted = false;
    if (!admitted) {
        destroy_subscriber(node);
        return false;
    }

    if (node->ops->screen_modified && is_split_mode(fMiniMode)) {
        node->ops->screen_modified(node->data, MiniBounds(1 << fMiniMode), fBitmap->ColorSpace(), fMiniMode,
                                   chain);
    }
    subscriber_list** link = find_link(head, position);
    node->next = *link;
    *link = node;
    release_sem(fDataLock);
    return true;
}

bool FFTVisual::RemoveSubscriber(int32 chain, uint32 position) {
    subscriber_list** head = ChainHead(chain);
    if (!head || acquire_sem(fDataLock) != B_OK)
        return false;
    subscriber_list** link = find_link(head, position);
    subscriber_list* node = *link;
    if (node) {
        *link = node->next;
        if (chain >= 0 && fChains.cursors[chain] == node)
            fChains.cursors[chain] = node->next;
    }
    release_sem(fDataLock);
    if (!node)
        return false;
    destroy_subscriber(node);
    return true;
}

subscriber_list* FFTVisual::RemoveInternalSubscriber(int32 chain, uint32 position) {
    subscriber_list** head = ChainHead(chain);
    if (!head)
        return nullptr;
    subscriber_list** link = find_link(head, position);
    subscriber_list* node = *link;
    if (!node)
        return nullptr;
    subscriber_list* successor = node->next;
    *link = successor;
    if (chain >= 0 && fChains.cursors[chain] == node)
        fChains.cursors[chain] = successor;
    destroy_subscriber(node);
    PostUpdate();
    return successor;
}

plugin_descriptor* FFTVisual::GetSubscriber(int32 chain, int32 position) {
    subscriber_list** head = ChainHead(chain);
    if (!head || acquire_sem(fDataLock) != B_OK)
        return nullptr;
    subscriber_list* node = find_entry(*head, position < 0 ? 0 : uint32(position));
    plugin_descriptor* descriptor = node ? node->descriptor : nullptr;
    release_sem(fDataLock);
    return descriptor;
}

int32 FFTVisual::GetSubscriberCount(int32 chain) {
    subscriber_list** head = ChainHead(chain);
    if (!head || acquire_sem(fDataLock) != B_OK)
        return 0;
    const int32 count = chain_length(*head);
    release_sem(fDataLock);
    return count;
}

// The instance is asked under the data lock, so that no render thread destroys
// it meanwhile.
BView* FFTVisual::GetConfigure(int32 chain, uint32 position) {
    subscriber_list** head = ChainHead(chain);
    if (!head || acquire_sem(fDataLock) != B_OK)
        return nullptr;
    subscriber_list* node = find_entry(*head, position);
    BView* view = node && node->ops->configure ? node->ops->configure(node->data) : nullptr;
    release_sem(fDataLock);
    return view;
}

bool FFTVisual::HasConfigure(int32 chain, uint32 position) {
    subscriber_list** head = ChainHead(chain);
    if (!head || acquire_sem(fDataLock) != B_OK)
        return false;
    subscriber_list* node = find_entry(*head, position);
    const bool has = node && node->ops->configure;
    release_sem(fDataLock);
    return has;
}

plugin_descriptor* FFTVisual::GetPlugin(int32 position) {
    if (position < 0)
        return nullptr;
    subscriber_list* node = find_entry(fShelf.available, uint32(position));
    return node ? node->descriptor : nullptr;
}

int32 FFTVisual::GetPluginCount() {
    return chain_length(fShelf.available);
}

void FFTVisual::PseudoAddHandler(BHandler* handler) {
    fHandlers.Add(handler);
}

void FFTVisual::PseudoRemoveHandler(BHandler* handler) {
    fHandlers.Remove(handler);
}

void FFTVisual::PostUpdate() {
    BMessage notice(kChangeNotice);
    fHandlers.Post(notice);
}
