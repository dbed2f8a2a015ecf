#pragma once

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

    // The looper this handler is attached to, or null.
    BLooper* Looper() const { return fLooper; }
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
    BLooper* fLooper = nullptr;
    BHandler* fNextHandler = nullptr;
};
