#include "tests/platform/server/server_fixture.h"

TEST_F(ServerTest, Smoke) {
    auto* window = new BWindow(BRect(100, 100, 299, 199), "Smoke", B_TITLED_WINDOW, 0);
    window->Lock();
    window->AddChild(new SolidView(BRect(10, 10, 49, 49), "red", make_color(255, 0, 0)));
    window->Unlock();
    window->Show();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    rgb_color c = automation->PixelAt(120, 120);
    EXPECT_EQ(c, make_color(255, 0, 0));
    c = automation->PixelAt(200, 180);
    EXPECT_EQ(c, make_color(255, 255, 255));
    automation->Screenshot("/tmp/smoke.png");
    quit_window(window);
}
