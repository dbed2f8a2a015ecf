// The test program plays the host: one application object for the whole run,
// as a player that loads the engine has.
#include <gtest/gtest.h>

#include "platform/app/Application.h"

namespace {

class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override { new BApplication("application/x-vnd.vortaxis-shell-tests"); }
    void TearDown() override { delete be_app; }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

} // namespace
