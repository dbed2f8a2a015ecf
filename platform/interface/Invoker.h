// A message and where to send it: the base of every control, menu item and
// list view that reports to a handler.
#pragma once

#include <memory>

#include "platform/app/Handler.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"

// Not thread-safe: an invoker belongs to its owner's thread (for a view, its
// window's thread with the window locked). Invoke itself only posts, so it
// never blocks on the target's lock.
class BInvoker {
public:
    BInvoker();
    // Takes `message` (may be null).
    BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
    virtual ~BInvoker();
    BInvoker(const BInvoker&) = delete;
    BInvoker& operator=(const BInvoker&) = delete;

    // Takes ownership of `message` and deletes the previous one. Null clears it.
    virtual status_t SetMessage(BMessage* message);
    BMessage* Message() const { return fMessage.get(); }
    // The message's code, 0 without one.
    uint32 Command() const;

    // `handler` is the target; its looper is looked up when a message is sent,
    // so a view may be targeted before it is attached. With a null handler the
    // target is `looper`'s preferred handler (or the looper itself). Handlers and
    // loopers are not owned; a target deleted meanwhile makes Invoke answer
    // B_BAD_HANDLER instead of touching it.
    virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    BHandler* Target(BLooper** looper = nullptr) const;

    // [owner's thread] Posts a copy of `message` (or of Message() when null) to
    // the target. B_BAD_VALUE without a message, B_BAD_HANDLER without a live
    // target. Subclasses add "when", "source" and their own fields first.
    virtual status_t Invoke(BMessage* message = nullptr);

protected:
    // Posts `message` as it is to the target, or to `fallback` (its preferred
    // handler) when no target was set; the common tail of every Invoke.
    status_t PostToTarget(BMessage* message, BLooper* fallback = nullptr) const;

private:
    std::unique_ptr<BMessage> fMessage;
    BHandler* fHandler = nullptr;
    BLooper* fLooper = nullptr;
};
