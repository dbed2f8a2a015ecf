#include "platform/app/Application.h"

#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/app/looper_private.h"

BApplication* be_app = nullptr;

BApplication::BApplication(const char* signature)
    : BLooper(signature ? signature : "application"), fSignature(signature ? signature : "") {
    be_app = this;
}

BApplication::~BApplication() {
    if (be_app == this)
        be_app = nullptr;
}

thread_id BApplication::Run() {
    return LooperState::RunHere(this);
}

// Unlike a looper's, the application's Quit only ends the loop: Run() returns
// and whoever made the application deletes it.
void BApplication::Quit() {
    if (std::shared_ptr<LooperState> state = LooperState::Find(this))
        state->StopLoop();
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler) {
    if (message != nullptr && message->what == B_REFS_RECEIVED) {
        RefsReceived(message);
        return;
    }
    BLooper::DispatchMessage(message, handler);
}

void BApplication::RefsReceived(BMessage*) {}

status_t BApplication::GetAppInfo(app_info* info) const {
    if (!info)
        return B_BAD_VALUE;
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length < 0)
        return B_ENTRY_NOT_FOUND;
    *info = app_info{};
    thread_id thread = Thread();
    info->thread = thread >= 0 ? thread : find_thread(nullptr);
    info->team = getpid();
    info->flags = 0;
    info->ref.path.assign(path, size_t(length));
    std::strncpy(info->signature, fSignature.c_str(), sizeof(info->signature) - 1);
    return B_OK;
}
