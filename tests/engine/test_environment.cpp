// The test program plays the host player: one application object for the
// whole run, whose file is where the engine looks for "FFT Plugins".

#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "platform/server/AppServer.h"
#include "tests/engine/EngineHost.h"

namespace {

class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override { new BApplication("application/x-vnd.vortaxis-engine-tests"); }
    void TearDown() override {
        plugin_folder::Remove();
        delete be_app;
        // Every engine and window is gone: leave no window server running
        // into the program's exit.
        EXPECT_EQ(app_server_stop(), B_OK);
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

} // namespace
