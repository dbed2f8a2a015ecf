#pragma once

#include <atomic>
#include <string>

#include "platform/support/SupportDefs.h"

class BLooper;
class BMessage;

// Something that handles messages. Attached to at most one looper.
class BHandler {
public:
    explicit BHandler(const char* name = nullptr);
    virtual ~BHandler();
    BHandler(const BHandler&) = delete;
    BHandler& operator=(const BHandler&) = delete;

    // [the looper's thread, with the looper locked] Default: nothing.
    virtual void MessageReceived(BMessage* message);

    // [any thread] The looper this handler is attached to, or null. Read by
    // threads that post to the handler while its window attaches and detaches
    // it (a view moved between tabs), so the pointer is atomic.
    BLooper* Looper() const { return fLooper.load(std::memory_order_acquire); }
    const char* Name() const { return fName.c_str(); }
    void SetName(const char* name);

    BHandler* NextHandler() const { return fNextHandler; }
    void SetNextHandler(BHandler* handler) { fNextHandler = handler; }

    // True when `handler` is still alive (registered handlers are tracked so that
    // messages aimed at a deleted one can be dropped).
    static bool IsAlive(const BHandler* handler);

private:
    friend class BLooper;
    std::string fName;
    std::atomic<BLooper*> fLooper{nullptr};
    BHandler* fNextHandler = nullptr;
};
