// The handlers told of every chain change: the control panel's lists.
//
// Owned by the engine, with a lock of its own, which is never held while the
// data lock or the connect lock is awaited. [any thread]
#pragma once

#include <mutex>
#include <vector>

class BHandler;
class BLooper;
class BMessage;

struct handler_node {
    BHandler* handler;
    handler_node* next;
};

struct HandlerList {
    handler_node* head = nullptr; // newest first
    std::mutex lock;

    // Registers `handler` (no duplicate check).
    void Add(BHandler* handler);
    // After this returns, nothing is posted to `handler` any more.
    void Remove(BHandler* handler);
    // Posts `notice` to every handler, never sends it.
    void Post(BMessage& notice);
    // Empties the list and answers the handlers' loopers, each once, without
    // `except` and without loopers-less handlers.
    std::vector<BLooper*> TakeLoopers(BLooper* except);
};
