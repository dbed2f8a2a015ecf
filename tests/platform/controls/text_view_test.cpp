/*
 * Shows a paragraph in text views and checks its wrapping, editing and selection. Wrapping is
 * judged twice: from the lines the view reports, which must fit the text rectangle and add up to
 * the whole text, and from the pixels on the screen, which must stay light beside it. Keys are
 * sent to a read-only and an editable view to compare them. Offsets are turned into points and
 * back, and out-of-range selections are tried.
 */
#include "platform/interface/TextView.h"
#include "tests/platform/controls/control_fixture.h"

namespace {

const char kCredit[] = "Draws the two stereo channels as two scopes side by side, in the colour "
                       "picked in its settings.";

class TextViewTest : public ControlTest {
protected:
    BTextView* MakeView(BRect frame, BRect textRect) {
        auto* view = Add(new BTextView(frame, "Box View", textRect, B_FOLLOW_ALL, B_WILL_DRAW));
        view->SetText(kCredit);
        return view;
    }
    std::string TextOf(BTextView* view) {
        std::string text;
        Locked([&] { text = view->Text(); });
        return text;
    }
};

TEST_F(TextViewTest, WrapsWordsAtTheTextRectangle) {
    // The text rectangle is narrower than the view: nothing may be drawn to
    // its right, although the view goes on.
    BTextView* view = MakeView(BRect(10, 10, 310, 150), BRect(0, 0, 110, 130));
    Show();
    int32 lines = 0;
    Locked([&] {
        lines = view->CountLines();
        BFont font;
        view->GetFont(&font);
        std::string rebuilt;
        for (int32 i = 0; i < lines; i++) {
            std::string line = view->LineText(i);
            rebuilt += line;
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            EXPECT_LE(font.StringWidth(line.c_str()), 110) << line;
        }
        EXPECT_EQ(rebuilt, kCredit);
    });
    EXPECT_GT(lines, 3);

    std::vector<uint8> rgb;
    int32 width, height;
    ASSERT_EQ(fAutomation.ReadScreen(&rgb, &width, &height), B_OK);
    BRect textArea = OnScreen(view, BRect(0, 0, 110, 130));
    // Starts 2 units right of the text rectangle's edge at 110 and stays inside the 300-wide view.
    BRect beside = OnScreen(view, BRect(112, 0, 300, 140));
    auto dark_pixels = [&](BRect r) {
        int32 count = 0;
        for (int32 y = int32(r.top); y <= int32(r.bottom); y++) {
            for (int32 x = int32(r.left); x <= int32(r.right); x++) {
                const uint8* p = &rgb[(size_t(y) * width + x) * 3];
                // Adds one where the three channels average below 128.
                count += p[0] + p[1] + p[2] < 3 * 128;
            }
        }
        return count;
    };
    // Without this, a view that drew nothing would pass the next check.
    EXPECT_GT(dark_pixels(textArea), 50);
    EXPECT_EQ(dark_pixels(beside), 0);

    // Without wrapping, the paragraph stays one line.
    Locked([&] {
        view->SetWordWrap(false);
        EXPECT_EQ(view->CountLines(), 1);
    });
}

TEST_F(TextViewTest, ReadOnlyIgnoresKeysEditableTakesThem) {
    BTextView* readOnly = MakeView(BRect(10, 10, 200, 60), BRect(0, 0, 190, 50));
    auto* editable = Add(new BTextView(BRect(10, 80, 200, 130), "notes", BRect(0, 0, 190, 50), B_FOLLOW_ALL));
    Locked([&] { readOnly->MakeEditable(false); });
    Show();
    ASSERT_EQ(fAutomation.TypeText(readOnly, "xyz"), B_OK);
    EXPECT_EQ(TextOf(readOnly), kCredit);
    ASSERT_EQ(fAutomation.TypeText(editable, "abc"), B_OK);
    const char up[] = {char(B_UP_ARROW), 0};
    ASSERT_EQ(fAutomation.KeyPress("\ndef"), B_OK);
    // The caret is behind "def", so Up leads to the end of "abc", where the X goes in.
    ASSERT_EQ(fAutomation.KeyPress(up), B_OK);
    ASSERT_EQ(fAutomation.KeyPress("X"), B_OK);
    EXPECT_EQ(TextOf(editable), "abcX\ndef");
}

TEST_F(TextViewTest, SelectionAndOffsets) {
    BTextView* view = MakeView(BRect(10, 10, 200, 150), BRect(0, 0, 110, 130));
    Show();
    Locked([&] {
        // The ends are given in reverse and come back in order.
        view->Select(40, 5);
        int32 start, finish;
        view->GetSelection(&start, &finish);
        EXPECT_EQ(start, 5);
        EXPECT_EQ(finish, 40);
        // Each offset's caret point leads back to it.
        for (int32 offset = 0; offset <= view->TextLength(); offset += 7) {
            float height;
            BPoint point = view->PointAt(offset, &height);
            // Half the line height puts the point inside the line and not on its border with the
            // one above.
            EXPECT_EQ(view->OffsetAt(BPoint(point.x + 0.4f, point.y + height / 2)), offset);
        }
        // Offsets outside the text are cut to its ends, 0 and TextLength().
        view->Select(-10, 100000);
        view->GetSelection(&start, &finish);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(finish, view->TextLength());
    });
}

} // namespace
