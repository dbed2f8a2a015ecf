#include "platform/app/Handler.h"

#include <mutex>
#include <unordered_map>

#include "platform/app/Looper.h"
#include "platform/app/looper_private.h"

namespace {

struct HandlerRegistry {
    std::mutex lock;
    std::unordered_map<const BHandler*, uint64> live;
    uint64 nextSerial = 1;
};

HandlerRegistry& registry() {
    static HandlerRegistry* instance = new HandlerRegistry;
    return *instance;
}

} // namespace

uint64 app_private::handler_serial(const BHandler* handler) {
    HandlerRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    auto it = reg.live.find(handler);
    return it == reg.live.end() ? 0 : it->second;
}

BHandler::BHandler(const char* name) : fName(name ? name : "") {
    HandlerRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    reg.live[this] = reg.nextSerial++;
}

BHandler::~BHandler() {
    // A handler deleted while attached leaves its looper, which then drops the
    // messages still queued for it.
    if (BLooper* looper = fLooper.load())
        looper->RemoveHandler(this);
    HandlerRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    reg.live.erase(this);
}

void BHandler::MessageReceived(BMessage*) {}

void BHandler::SetName(const char* name) {
    fName = name ? name : "";
}

bool BHandler::IsAlive(const BHandler* handler) {
    return app_private::handler_serial(handler) != 0;
}
