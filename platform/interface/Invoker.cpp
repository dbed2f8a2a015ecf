/*
 * Owns a message, remembers a target and posts copies of the one to the other. The target is kept
 * as plain pointers and resolved on sending: a looper that was set wins, then the handler's own,
 * and the fallback counts only when neither a looper nor a handler was set.
 */
#include "platform/interface/Invoker.h"

#include "platform/kernel/OS.h"

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper) : fMessage(message) {
    SetTarget(handler, looper);
}

BInvoker::~BInvoker() = default;

status_t BInvoker::SetMessage(BMessage* message) {
    // Resetting a unique_ptr to the pointer it already holds would delete the message and keep its
    // address.
    if (message != fMessage.get())
        fMessage.reset(message);
    return B_OK;
}

uint32 BInvoker::Command() const {
    return fMessage ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper) {
    fHandler = const_cast<BHandler*>(handler);
    fLooper = const_cast<BLooper*>(looper);
    return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const {
    if (looper != nullptr) {
        *looper = fLooper;
        // IsAlive must come before Looper(), since the handler may have been deleted after
        // SetTarget.
        if (*looper == nullptr && fHandler != nullptr && BHandler::IsAlive(fHandler))
            *looper = fHandler->Looper();
    }
    return fHandler;
}

status_t BInvoker::Invoke(BMessage* message) {
    if (message == nullptr)
        message = fMessage.get();
    if (message == nullptr)
        return B_BAD_VALUE;
    BMessage copy(*message);
    copy.AddInt64("when", system_time());
    return PostToTarget(&copy);
}

status_t BInvoker::PostToTarget(BMessage* message, BLooper* fallback) const {
    BLooper* looper = fLooper;
    if (looper == nullptr && fHandler == nullptr)
        looper = fallback;
    // A handler that has no looper yet ends in B_BAD_HANDLER below, even if a fallback was given.
    if (fHandler != nullptr) {
        if (!BHandler::IsAlive(fHandler))
            return B_BAD_HANDLER;
        if (looper == nullptr)
            looper = fHandler->Looper();
    }
    if (looper == nullptr)
        return B_BAD_HANDLER;
    // PostMessage vouches for the looper through the registry, so a looper
    // that quit meanwhile answers an error instead of being touched.
    return looper->PostMessage(message, fHandler);
}
