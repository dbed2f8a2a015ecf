// The test program plays the host: one application object for the whole run,
// as a player that loads the engine has.
#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "platform/server/AppServer.h"

namespace {

class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override { new BApplication("application/x-vnd.vortaxis-shell-tests"); }
    void TearDown() override {
        delete be_app;
        // Every window is gone: no window server runs on into the program's exit.
        EXPECT_EQ(app_server_stop(), B_OK);
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

} // namespace
