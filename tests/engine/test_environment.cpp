// The test program plays the host player: one application object for the
// whole run, whose file is where the engine looks for "FFT Plugins".

#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "tests/engine/EngineHost.h"

namespace {

class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override { new BApplication("application/x-vnd.vortaxis-engine-tests"); }
    void TearDown() override {
        plugin_folder::Remove();
        delete be_app;
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

} // namespace
