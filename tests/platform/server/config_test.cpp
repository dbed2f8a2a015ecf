/*
 * Covers the server's settings from text to running screen. The first tests call the parsers and
 * the environment reader directly, without the server fixture, and expect bad input to be refused
 * or replaced by defaults. The fixture tests then hand a server_config to app_server_configure and
 * look at the result through BScreen. Reconfiguring needs every window gone, so those tests quit
 * their window before they expect a new configuration to be accepted.
 */
#include <cstdlib>

#include "platform/interface/Screen.h"
#include "tests/platform/server/server_fixture.h"

namespace {

TEST(ServerConfigTest, ScreenModesParse) {
    struct Case {
        const char* text;
        status_t status;
        int32 width, height;
        color_space space;
    };
    // The depth may be a number or a colour space name, and case is ignored in both the separator
    // and the name. The whole string has to match: a trailing space is refused, and so is a depth
    // of 24.
    const Case cases[] = {
        {"1024x768x32", B_OK, 1024, 768, B_RGB32},
        {"640x480x8", B_OK, 640, 480, B_CMAP8},
        {"800x600x15", B_OK, 800, 600, B_RGB15},
        {"800X600X16", B_OK, 800, 600, B_RGB16},
        {"320x200xrgba15", B_OK, 320, 200, B_RGBA15},
        {"320x200xCMAP8", B_OK, 320, 200, B_CMAP8},
        {"1024x768", B_BAD_VALUE, 0, 0, B_NO_COLOR_SPACE},
        {"1024x768x24", B_BAD_VALUE, 0, 0, B_NO_COLOR_SPACE},
        {"0x768x32", B_BAD_VALUE, 0, 0, B_NO_COLOR_SPACE},
        {"-5x768x32", B_BAD_VALUE, 0, 0, B_NO_COLOR_SPACE},
        {"99999x768x32", B_BAD_VALUE, 0, 0, B_NO_COLOR_SPACE},
        {"1024x768x32 ", B_BAD_VALUE, 0, 0, B_NO_COLOR_SPACE},
        {"", B_BAD_VALUE, 0, 0, B_NO_COLOR_SPACE},
    };
    for (const Case& c : cases) {
        // The starting values equal what the refused rows expect, so a parse that fails late must
        // not leave partial results. For "1024x768x24" the width still has to be 0, although 1024
        // was readable.
        int32 width = 0, height = 0;
        color_space space = B_NO_COLOR_SPACE;
        EXPECT_EQ(parse_screen_mode(c.text, &width, &height, &space), c.status) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
        EXPECT_EQ(space, c.space) << c.text;
    }
    // A null text has to be refused before any of the output pointers is used, since those are
    // null as well.
    EXPECT_EQ(parse_screen_mode(nullptr, nullptr, nullptr, nullptr), B_BAD_VALUE);
}

TEST(ServerConfigTest, SizesAndRetraceRatesParse) {
    int32 width = 0, height = 0;
    EXPECT_EQ(parse_mode_size("1024x768", &width, &height), B_OK);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    for (const char* bad : {"1024", "1024x", "x768", "1024x768x32", "10.5x7"})
        EXPECT_EQ(parse_mode_size(bad, &width, &height), B_BAD_VALUE) << bad;
    struct Case {
        const char* text;
        status_t status;
        float rate;
    };
    // A rate of 0 means no retrace and is reached only through "none"; the text "0" is refused
    // like a negative rate. In the refused rows -1 is the value set before the call, which shows
    // that the output was left alone.
    const Case cases[] = {{"60", B_OK, 60},          {"none", B_OK, 0},         {"NONE", B_OK, 0},
                          {"59.94", B_OK, 59.94f},   {"0", B_BAD_VALUE, -1},    {"-60", B_BAD_VALUE, -1},
                          {"fast", B_BAD_VALUE, -1}, {"60hz", B_BAD_VALUE, -1}, {"nan", B_BAD_VALUE, -1}};
    for (const Case& c : cases) {
        float rate = -1;
        EXPECT_EQ(parse_retrace_rate(c.text, &rate), c.status) << c.text;
        EXPECT_FLOAT_EQ(rate, c.rate) << c.text;
    }
}

TEST(ServerConfigTest, TheEnvironmentOverridesTheDefaults) {
    setenv("VX_SCREEN", "800x600x16", 1);
    setenv("VX_FULLSCREEN_MODE", "1024x768", 1);
    setenv("VX_RETRACE", "none", 1);
    server_config config = server_config_from_environment();
    EXPECT_EQ(config.width, 800);
    EXPECT_EQ(config.height, 600);
    EXPECT_EQ(config.space, B_RGB16);
    EXPECT_EQ(config.fullScreenWidth, 1024);
    EXPECT_EQ(config.fullScreenHeight, 768);
    EXPECT_EQ(config.retraceRate, 0);
    // Malformed values leave the defaults.
    setenv("VX_SCREEN", "huge", 1);
    setenv("VX_RETRACE", "often", 1);
    config = server_config_from_environment();
    EXPECT_EQ(config.width, 1024);
    EXPECT_EQ(config.height, 768);
    EXPECT_EQ(config.space, B_RGB32);
    EXPECT_EQ(config.retraceRate, 60);
    // The environment belongs to the whole process, so leftovers would reach later tests that read
    // the configuration.
    unsetenv("VX_SCREEN");
    unsetenv("VX_FULLSCREEN_MODE");
    unsetenv("VX_RETRACE");
}

using ServerLifeTest = ServerTest;

TEST_F(ServerLifeTest, TheConfigurationChangesOnlyWhileNoWindowExists) {
    server_config config;
    config.width = 320;
    config.height = 240;
    config.space = B_CMAP8;
    config.retraceRate = 0;
    ASSERT_EQ(app_server_configure(config), B_OK);
    // BRect edges are inclusive, so a width of 320 ends at 319.
    EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 319, 239));
    EXPECT_EQ(BScreen().ColorSpace(), B_CMAP8);
    EXPECT_EQ(app_server_backend_name(), "headless");
    EXPECT_FALSE(app_server_has_display());

    auto* window = new BWindow(BRect(10, 30, 50, 70), "Busy", B_TITLED_WINDOW, 0);
    // Only the width differs from the running configuration. The same object is refused while the
    // window exists and accepted after it has quit, when the right edge becomes 399.
    config.width = 400;
    EXPECT_EQ(app_server_configure(config), B_BUSY);
    EXPECT_EQ(app_server_stop(), B_BUSY);
    EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 319, 239));
    quit_window(window);
    EXPECT_EQ(app_server_configure(config), B_OK);
    EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 399, 239));

    // The other fields keep their defaults, so the width alone causes the refusal.
    for (int32 side : {0, -1, 20000}) {
        server_config bad;
        bad.width = side;
        EXPECT_EQ(app_server_configure(bad), B_BAD_VALUE) << side;
    }
    server_config badSpace;
    badSpace.space = color_space(0x1234);
    EXPECT_EQ(app_server_configure(badSpace), B_BAD_VALUE);
    EXPECT_EQ(app_server_set_screen_mode(0, 10, B_RGB32), B_BAD_VALUE);
}

TEST_F(ServerLifeTest, RetraceFollowsItsClock) {
    server_config config;
    config.retraceRate = 0;
    ASSERT_EQ(app_server_configure(config), B_OK);
    EXPECT_EQ(BScreen().WaitForRetrace(), B_ERROR); // none: fails at once
    config.retraceRate = 60;
    ASSERT_EQ(app_server_configure(config), B_OK);
    BScreen screen;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(screen.WaitForRetrace(), B_OK);
    // A retrace has just been waited for and the next is up to about 16.7 ms away at 60 Hz, so a
    // limit of zero runs out first.
    EXPECT_EQ(screen.WaitForRetrace(0), B_TIMED_OUT);
    EXPECT_EQ(BScreen(screen_id{1}).WaitForRetrace(), B_ERROR);
}

} // namespace
