#include "engine/handler_list.h"

#include <stdlib.h>

#include <algorithm>

#include "platform/app/Handler.h"
#include "platform/app/Looper.h"

void HandlerList::Add(BHandler* handler) {
    handler_node* node = static_cast<handler_node*>(malloc(sizeof(handler_node)));
    std::lock_guard guard(lock);
    *node = {handler, head};
    head = node;
}

void HandlerList::Remove(BHandler* handler) {
    std::lock_guard guard(lock);
    handler_node** link = &head;
    while (handler_node* node = *link) {
        if (node->handler == handler) {
            *link = node->next;
            free(node);
        } else {
            link = &node->next;
        }
    }
}

// Each list handles the notice on its own thread. Holding the lock keeps a
// handler from being unregistered (and deleted) while it is being posted to.
void HandlerList::Post(BMessage& notice) {
    std::lock_guard guard(lock);
    for (handler_node* node = head; node; node = node->next) {
        if (BLooper* looper = node->handler->Looper())
            looper->PostMessage(&notice, node->handler, nullptr);
    }
}

// Quitting one looper may delete the handlers of later nodes, so the loopers
// are collected first, while the handlers cannot unregister.
std::vector<BLooper*> HandlerList::TakeLoopers(BLooper* except) {
    std::vector<BLooper*> loopers;
    std::lock_guard guard(lock);
    while (handler_node* node = head) {
        head = node->next;
        BLooper* looper = node->handler->Looper();
        free(node);
        if (looper && looper != except && std::find(loopers.begin(), loopers.end(), looper) == loopers.end())
            loopers.push_back(looper);
    }
    return loopers;
}
