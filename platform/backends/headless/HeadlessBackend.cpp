// The screen in memory only: nothing is shown, and input comes from
// automation through the server's own queue.
#include "platform/kernel/OS.h"
#include "platform/server/Backend.h"

namespace {

class HeadlessBackend final : public Backend {
public:
    status_t Start(const Surface&, InputSink*) override { return B_OK; }
    void ScreenChanged(const Surface&) override {}
    void Present(const Surface&, const std::vector<clipping_rect>&) override {}
    void FullScreenChanged(bool) override {}
    void Pump() override {}
    bigtime_t PollInterval() const override { return B_INFINITE_TIMEOUT; }
    bool HasDisplay() const override { return false; }
    void Stop() override {}
};

} // namespace

std::unique_ptr<Backend> create_headless_backend() {
    return std::make_unique<HeadlessBackend>();
}
