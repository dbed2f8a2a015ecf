/*
 * Checks what views draw by opening a window on the server that the ServerTest fixture provides
 * and reading the screen back. A test gives PaintView a lambda, or uses a SolidView;
 * DrawingTest::Window attaches the views, shows the window and waits for idle, after which At
 * compares single pixels. Content starts at screen (100, 100), so a view's point maps to the
 * screen by adding 100 and the view's own offset. Changes to a view already shown are made with
 * the window locked.
 */
#include "platform/graphics/Palette.h"
#include "platform/graphics/PixelFormat.h"
#include "platform/interface/Bitmap.h"
#include "platform/server/WindowServer.h"
#include "tests/platform/server/server_fixture.h"

namespace {

const rgb_color kWhite = make_color(255, 255, 255);
const rgb_color kRed = make_color(255, 0, 0);
const rgb_color kBlue = make_color(0, 0, 255);
const rgb_color kGreen = make_color(0, 255, 0);

// Draws what its `paint` says and records every update rectangle.
class PaintView : public BView {
public:
    PaintView(BRect frame, const char* name, std::function<void(BView*)> paint)
        : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fPaint(std::move(paint)) {}
    void Draw(BRect update) override {
        fUpdates.Add(std::to_string(int(update.left)) + "," + std::to_string(int(update.top)) + "," +
                     std::to_string(int(update.right)) + "," + std::to_string(int(update.bottom)));
        // A null paint is allowed: the view then keeps its plain background and just records
        // updates.
        if (fPaint)
            fPaint(this);
    }
    EventLog fUpdates;

private:
    std::function<void(BView*)> fPaint;
};

class DrawingTest : public ServerTest {
protected:
    // A window whose content's left-top is at (100, 100).
    BWindow* Window(std::initializer_list<BView*> views) {
        auto* window = new BWindow(BRect(100, 100, 399, 299), "Drawing", B_TITLED_WINDOW, 0);
        window->Lock();
        for (BView* view : views)
            window->AddChild(view);
        window->Unlock();
        window->Show();
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_EQ(automation->WaitForIdle(), B_OK);
        return window;
    }
    rgb_color At(int32 x, int32 y) { return automation->PixelAt(x, y); }
};

TEST_F(DrawingTest, ShapesLandOnTheirPixelsInViewCoordinates) {
    auto* view = new PaintView(BRect(10, 20, 109, 119), "shapes", [](BView* v) {
        v->SetHighColor(kRed);
        v->FillRect(BRect(5, 5, 14, 14));
        v->SetHighColor(kBlue);
        v->StrokeRect(BRect(30, 30, 49, 39));
        v->SetLowColor(kGreen);
        v->FillRect(BRect(60, 0, 60, 99), B_SOLID_LOW);
        v->SetHighColor(0, 0, 0);
        v->StrokeLine(BPoint(0, 90), BPoint(20, 90));
    });
    BWindow* window = Window({view});
    // View (0, 0) is the screen's (110, 120).
    struct Case {
        int32 x, y;
        rgb_color color;
    };
    // Shapes are probed at their outermost pixels and just outside. The red square spans view 5 to
    // 14 inclusive, so screen x runs from 115 to 124 and y from 125 to 134, and (125, 135) must
    // stay white. (145, 155) lies within the blue outline, which must not be filled; (131, 210) is
    // one past the line's last pixel.
    const Case cases[] = {
        {115, 125, kRed},   {124, 134, kRed},           {125, 135, kWhite},         {114, 124, kWhite},
        {140, 150, kBlue},  {159, 159, kBlue},          {145, 155, kWhite},         {170, 120, kGreen},
        {170, 219, kGreen}, {110, 210, {0, 0, 0, 255}}, {130, 210, {0, 0, 0, 255}}, {131, 210, kWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(c.x, c.y), c.color) << c.x << "," << c.y;
    quit_window(window);
}

TEST_F(DrawingTest, InvalidatingAPartRedrawsThatPart) {
    auto* view = new PaintView(BRect(0, 0, 199, 149), "partial", nullptr);
    BWindow* window = Window({view});
    // Drops the updates from the first showing, so that the log holds just what Invalidate causes.
    view->fUpdates.Take();
    window->Lock();
    view->Invalidate(BRect(10, 20, 29, 39));
    window->Unlock();
    ASSERT_EQ(automation->WaitForIdle(), B_OK);
    EXPECT_EQ(view->fUpdates.Take(), (std::vector<std::string>{"10,20,29,39"}));
    quit_window(window);
}

TEST_F(DrawingTest, ParentsDoNotPaintOverChildrenAndHiddenViewsVanish) {
    auto* parent = new PaintView(BRect(0, 0, 199, 149), "parent", [](BView* v) {
        v->SetHighColor(kRed);
        v->FillRect(v->Bounds());
    });
    auto* child = new SolidView(BRect(50, 50, 99, 99), "child", kBlue);
    parent->AddChild(child);
    BWindow* window = Window({parent});
    // The child covers screen 150 to 199 both ways, so (175, 175) is the child's and (120, 120)
    // the parent's. The parent fills its whole bounds, yet must be clipped around the child; once
    // the child hides, the same pixel has to turn red.
    EXPECT_EQ(At(175, 175), kBlue);
    EXPECT_EQ(At(120, 120), kRed);
    window->Lock();
    child->Hide();
    window->Unlock();
    EXPECT_EQ(At(175, 175), kRed);
    window->Lock();
    child->Show();
    window->Unlock();
    EXPECT_EQ(At(175, 175), kBlue);
    quit_window(window);
}

TEST_F(DrawingTest, TextIsDrawnFromTheBaselineWithTheViewsFont) {
    auto* view = new PaintView(BRect(0, 0, 299, 99), "text", [](BView* v) {
        v->SetHighColor(0, 0, 0);
        v->DrawString("Vortaxis", BPoint(10, 40));
    });
    BWindow* window = Window({view});
    std::vector<uint8> rgb;
    int32 width, height;
    ASSERT_EQ(automation->ReadScreen(&rgb, &width, &height), B_OK);
    font_height metrics;
    be_plain_font->GetHeight(&metrics);
    const float advance = be_plain_font->StringWidth("Vortaxis");
    int32 inside = 0, outside = 0;
    for (int32 y = 100; y < 200; y++) {
        for (int32 x = 100; x < 400; x++) {
            const uint8* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                continue;
            // The baseline start (10, 40) is screen (110, 140). The box reaches up by the ascent,
            // down by the descent and right by the string's advance, with one pixel of slack on
            // each side.
            const bool inBox = x >= 110 - 1 && x <= 110 + advance + 1 && y >= 140 - metrics.ascent - 1 &&
                               y <= 140 + metrics.descent + 1;
            (inBox ? inside : outside)++;
        }
    }
    // Some ink is required as well, since a blank view would also leave nothing outside the box.
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
    quit_window(window);
}

TEST_F(DrawingTest, BitmapsAreConvertedFromTheirColourSpace) {
    BBitmap cmap(BRect(0, 0, 3, 1), B_CMAP8);
    auto* bits = static_cast<uint8*>(cmap.Bits());
    const uint8 index = palette_index_for_color(255, 0, 0);
    std::fill(bits, bits + cmap.BitsLength(), index);
    BBitmap rgb(BRect(0, 0, 1, 1), B_RGB32);
    for (int32 i = 0; i < 4; i++)
        write_pixel(static_cast<uint8*>(rgb.Bits()), i, B_RGB32, pack_pixel(B_RGB32, kBlue));
    // The lambda refers to both bitmaps, so they must live until quit_window has ended the
    // drawing.
    auto* view = new PaintView(BRect(0, 0, 99, 99), "bitmaps", [&](BView* v) {
        v->DrawBitmap(&cmap, BPoint(10, 10));
        v->DrawBitmapAsync(&rgb, BRect(0, 0, 1, 1), BRect(20, 20, 29, 29)); // scaled up
    });
    BWindow* window = Window({view});
    // The 4 by 2 bitmap covers x 110 to 113 and y 110 to 111; the 2 by 2 one is stretched over 120
    // to 129 both ways.
    EXPECT_EQ(At(110, 110), kRed);
    EXPECT_EQ(At(113, 111), kRed);
    EXPECT_EQ(At(114, 110), kWhite);
    EXPECT_EQ(At(120, 120), kBlue);
    EXPECT_EQ(At(129, 129), kBlue);
    EXPECT_EQ(At(130, 130), kWhite);
    quit_window(window);
}

TEST_F(DrawingTest, SyncReturnsOnceTheDrawingIsOnTheScreen) {
    auto* view = new SolidView(BRect(0, 0, 99, 99), "sync", kWhite);
    BWindow* window = Window({view});
    // Each colour differs from the one before it and from the white background, so a stale screen
    // cannot pass.
    for (rgb_color color : {kRed, kGreen, kBlue}) {
        window->Lock();
        view->SetHighColor(color);
        view->FillRect(BRect(0, 0, 9, 9));
        window->Unlock();
        window->Sync();
        // Read without waiting for idle: Sync alone must have put it there.
        std::vector<uint8> rgb;
        int32 width, height;
        ASSERT_EQ(WindowServer::Get().CaptureScreen(&rgb, &width, &height), B_OK);
        // Pixels are three bytes each, row after row; (105, 105) is view (5, 5), inside the filled
        // square.
        const uint8* p = rgb.data() + (size_t(105) * size_t(width) + 105) * 3;
        EXPECT_EQ(make_color(p[0], p[1], p[2]), color);
    }
    quit_window(window);
}

} // namespace
