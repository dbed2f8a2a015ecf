#include "platform/game/DirectWindow.h"

#include "platform/server/WindowServer.h"

namespace {

// What the server calls on a direct window: its ordinary part, and the hook.
class DirectWindowLink final : public WindowClient {
public:
    explicit DirectWindowLink(BDirectWindow* window) : fWindow(window) {}
    BLooper* WindowLooper() override { return fWindow; }
    void DeliverDirect(direct_buffer_info* info) override { fWindow->DirectConnected(info); }

private:
    BDirectWindow* const fWindow;
};

} // namespace

BDirectWindow::BDirectWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BWindow(frame, title, type, flags, workspace) {
    fServer->server->MakeDirect(fServer.get(), std::make_unique<DirectWindowLink>(this));
}

BDirectWindow::BDirectWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                             uint32 workspace)
    : BWindow(frame, title, look, feel, flags, workspace) {
    fServer->server->MakeDirect(fServer.get(), std::make_unique<DirectWindowLink>(this));
}

BDirectWindow::~BDirectWindow() {
    // A window that ran left the server (with B_DIRECT_STOP) when its loop
    // ended. Any other is deleted without ever having been connected; either
    // way the subclass is gone, so no further call may reach the hook.
    fServer->server->DropDirect(fServer.get());
}

void BDirectWindow::DirectConnected(direct_buffer_info*) {}

void BDirectWindow::FrameDrawn() {
    fServer->server->DirectFrameDrawn(fServer.get());
}

status_t BDirectWindow::SetFullScreen(bool enable) {
    return fServer->server->SetFullScreen(fServer.get(), enable);
}

bool BDirectWindow::IsFullScreen() const {
    return fServer->server->IsFullScreen(fServer.get());
}

bool BDirectWindow::SupportsWindowMode(screen_id id) {
    return id == B_MAIN_SCREEN_ID;
}
