// The test program plays the host player: one application object for the
// whole run, whose file is where the engine looks for "FFT Plugins".

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/app/Application.h"
#include "platform/server/AppServer.h"
#include "tests/engine/EngineHost.h"

namespace {

namespace fs = std::filesystem;

class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        new BApplication("application/x-vnd.vortaxis-engine-tests");
        // The user's own plug-ins stay out of the tests: the engine's second
        // folder is one of the test program's.
        app_info info;
        be_app->GetAppInfo(&info);
        const std::string data = (fs::path(info.ref.path).parent_path() / "data-home").string();
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        plugin_folder::Remove(plugin_folder::Folder::User);
    }
    void TearDown() override {
        plugin_folder::Remove();
        plugin_folder::Remove(plugin_folder::Folder::User);
        delete be_app;
        // Every engine and window is gone: leave no window server running
        // into the program's exit.
        EXPECT_EQ(app_server_stop(), B_OK);
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

} // namespace
