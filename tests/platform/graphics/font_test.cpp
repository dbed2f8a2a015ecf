/*
 * Checks font lookup, measurement and glyph layout twice over: first through the free functions
 * that take a FontSpec, then through BFont, whose results must equal what those functions return
 * for the same settings. A FontSpec of family, style and size passes through file lookup, metrics,
 * width and layout, so the tests compare these results with one another instead of with stored
 * pixel values. Numeric bounds are kept loose where a face may round its outlines, and exact where
 * two calls must agree. The tests share no fixture and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/FontEngine.h"
#include "platform/interface/Font.h"

TEST(FontEngine, StandardFacesAreFoundAndDiffer) {
    std::string plain = font_file_for(plain_font_spec());
    std::string bold = font_file_for(bold_font_spec());
    std::string fixed = font_file_for(fixed_font_spec());
    // Stops here if no face was found, since comparing the other paths with an empty one would say
    // little.
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(plain, bold);
    EXPECT_NE(plain, fixed);
    EXPECT_NE(bold, fixed);
}

TEST(FontEngine, UnknownFamiliesFallBackToAFace) {
    FontSpec unknown{"No Such Family Anywhere", "Book", 12};
    EXPECT_FALSE(font_file_for(unknown).empty());
    EXPECT_GT(string_width("Hello", unknown), 0);
}

TEST(FontEngine, MetricsFitTheSizeAndGrowWithIt) {
    // Starting from zero makes the first comparison also demand a positive ascent.
    float lastAscent = 0;
    for (float size : {8.0f, 12.0f, 24.0f, 48.0f}) {
        FontMetrics m = font_metrics(FontSpec{"DejaVu Sans", "Book", size});
        EXPECT_GT(m.ascent, lastAscent) << size;
        EXPECT_GT(m.descent, 0) << size;
        EXPECT_GE(m.leading, 0) << size;
        // Ascent plus descent is tied to the nominal size: at 12 the sum must lie between 9.6 and
        // 19.2, which catches metrics left in font units or scaled twice.
        EXPECT_GE(m.ascent + m.descent, size * 0.8f) << size;
        EXPECT_LE(m.ascent + m.descent, size * 1.6f) << size;
        lastAscent = m.ascent;
    }
}

TEST(FontEngine, WidthGrowsWithLengthAndSize) {
    FontSpec font = plain_font_spec();
    EXPECT_EQ(string_width("", font), 0);
    // A null string counts as empty text and must not be dereferenced.
    EXPECT_EQ(string_width(nullptr, font), 0);
    float last = 0;
    for (const char* text : {"W", "Wa", "Wav", "Wave form"}) {
        float width = string_width(text, font);
        EXPECT_GT(width, last) << text;
        last = width;
    }
    float small = string_width("Split screen", FontSpec{"DejaVu Sans", "Book", 12});
    float large = string_width("Split screen", FontSpec{"DejaVu Sans", "Book", 24});
    // Doubling the size may give a ratio from 1.75 to 2.25, so widths need not scale exactly.
    EXPECT_NEAR(large / small, 2.0f, 0.25f);
    EXPECT_GT(string_width("Bold label", bold_font_spec()), string_width("Bold label", font));
}

TEST(FontEngine, FixedFaceGivesEveryCharacterOneWidth) {
    FontSpec fixed = fixed_font_spec();
    EXPECT_EQ(string_width("iiii", fixed), string_width("WWWW", fixed));
    // The comparison is exact, so equal advances must add up without any kerning or rounding
    // drift.
    EXPECT_EQ(string_width("iiii", fixed), 4 * string_width("i", fixed));
}

TEST(FontEngine, MalformedUtf8IsMeasuredNotTrustedByLength) {
    FontSpec font = plain_font_spec();
    // A lead byte whose continuation is missing must not swallow the terminator.
    const char truncated[] = {'A', char(0xE2), char(0x82), 0, 'Z', 'Z', 'Z', 0};
    // The string ends at index 3. E2 opens a three-byte sequence with only one continuation byte
    // present, so a decoder that skips three bytes would step over the zero and measure the Z's
    // after it.
    EXPECT_GT(string_width(truncated, font), string_width("A", font));
    // The upper bound is A, two U+FFFD characters and the three Z's, more than the cut-off text
    // can reach if measuring stops at the zero. Z is no hex digit, so it ends the escape before
    // it.
    EXPECT_LT(string_width(truncated, font), string_width("A\xEF\xBF\xBD\xEF\xBF\xBDZZZ", font));
    EXPECT_EQ(string_width("\xC3\xA9", font), string_width("\xC3\xA9", font));
    // FF and FE cannot occur in valid UTF-8, yet each call must still yield a visible width.
    EXPECT_GT(string_width("\xFF\xFE", font), 0);
}

TEST(FontEngine, LaidOutGlyphsSitOnTheBaselineWithinTheAdvance) {
    FontSpec font = plain_font_spec();
    FontMetrics m = font_metrics(font);
    const char* text = "Hgjy Qp";
    std::vector<PlacedGlyph> glyphs = layout_string(text, font, 10, 40);
    // The text has seven characters, one of them a space, so six glyphs are enough whether or not
    // the space gets an image.
    ASSERT_GE(glyphs.size(), 6u);
    float width = string_width(text, font);
    for (const PlacedGlyph& g : glyphs) {
        ASSERT_NE(g.image, nullptr);
        // The pen starts at x 10 on baseline y 40, with y growing downwards. Two pixels of slack
        // at the sides and one above and below leave room for overhang and rounding.
        EXPECT_GE(g.x, 10 - 2);
        EXPECT_LE(g.x + g.image->width, 10 + width + 2);
        EXPECT_GE(g.y, 40 - std::ceil(m.ascent) - 1);
        EXPECT_LE(g.y + g.image->height, 40 + std::ceil(m.descent) + 1);
        // Coverage must hold full rows of pitch bytes, so code that steps by pitch stays inside
        // the buffer.
        EXPECT_EQ(g.image->coverage.size(), size_t(g.image->pitch) * g.image->height);
    }
    EXPECT_LT(glyphs.front().x, glyphs.back().x);
}

TEST(FontEngine, UnreachablePositionsLayOutNothing) {
    // 1e30 is finite but far beyond int32, so testing for NaN and infinity alone would not be
    // enough before converting to pixels.
    for (float x : {NAN, INFINITY, -INFINITY, 1e30f})
        EXPECT_TRUE(layout_string("text", plain_font_spec(), x, 10).empty()) << x;
    EXPECT_TRUE(layout_string("text", plain_font_spec(), 10, NAN).empty());
    EXPECT_TRUE(layout_string(nullptr, plain_font_spec(), 10, 10).empty());
}

TEST(FontEngine, ManyThreadsMeasureAndLayOutTogether) {
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized while they run, so each thread can write its
    // own element without a lock.
    std::vector<float> widths(6);
    for (int t = 0; t < 6; t++) {
        // t is captured by value because the loop changes it while earlier threads may still be
        // running.
        threads.emplace_back([&widths, t] {
            FontSpec font{"DejaVu Sans", t % 2 ? "Bold" : "Book", float(10 + t)};
            for (int i = 0; i < 50; i++) {
                widths[t] = string_width("Mini Window Thread", font);
                layout_string("Separate Window Thread", font, 0, 20);
                font_metrics(font);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Read after the joins. Each concurrent result must equal the same measurement made on one
    // thread, for sizes 10 to 15 in alternating styles.
    for (int t = 0; t < 6; t++)
        EXPECT_EQ(widths[t], string_width("Mini Window Thread",
                                          FontSpec{"DejaVu Sans", t % 2 ? "Bold" : "Book", float(10 + t)}));
}

TEST(Font, StandardFontsAreTheDejaVuFacesAtTwelvePoints) {
    struct Case {
        const BFont* font;
        const char* family;
        const char* style;
    } cases[] = {{be_plain_font, "DejaVu Sans", "Book"},
                 {be_bold_font, "DejaVu Sans", "Bold"},
                 {be_fixed_font, "DejaVu Sans Mono", "Book"}};
    for (const Case& c : cases) {
        ASSERT_NE(c.font, nullptr);
        std::string family, style;
        c.font->GetFamilyAndStyle(&family, &style);
        EXPECT_EQ(family, c.family);
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(c.font->Size(), 12);
    }
    // A default-constructed font must compare equal to the plain font in full, not just in family.
    EXPECT_EQ(BFont(), *be_plain_font);
}

TEST(Font, MeasuresThroughTheEngineWithItsOwnSettings) {
    BFont font(be_plain_font);
    font.SetSize(20);
    EXPECT_EQ(font.StringWidth("About"), string_width("About", FontSpec{"DejaVu Sans", "Book", 20}));
    font_height height;
    font.GetHeight(&height);
    FontMetrics m = font_metrics(font.Spec());
    EXPECT_EQ(height.ascent, m.ascent);
    EXPECT_EQ(height.descent, m.descent);
    EXPECT_EQ(height.leading, m.leading);

    // A missing or empty family is refused, and the family set before must survive the failed
    // calls.
    EXPECT_EQ(font.SetFamilyAndStyle(nullptr, "Bold"), B_BAD_VALUE);
    EXPECT_EQ(font.SetFamilyAndStyle("", "Bold"), B_BAD_VALUE);
    EXPECT_EQ(font.Spec().family, "DejaVu Sans");
    EXPECT_EQ(font.SetFamilyAndStyle("DejaVu Sans Mono", "Bold"), B_OK);
    // Changing the face keeps the size of 20 set earlier.
    EXPECT_EQ(font.Spec(), (FontSpec{"DejaVu Sans Mono", "Bold", 20}));
}

TEST(Font, SizesAreKeptWithinReason) {
    BFont font;
    // Sizes are limited to the range 1 to 1000. NaN compares false with everything, so it needs an
    // outcome of its own, here the minimum.
    struct Case {
        float in, want;
    } cases[] = {{0, 1}, {-5, 1}, {NAN, 1}, {0.5f, 1}, {9.5f, 9.5f}, {1e9f, 1000}, {INFINITY, 1000}};
    for (const Case& c : cases) {
        font.SetSize(c.in);
        EXPECT_EQ(font.Size(), c.want) << c.in;
    }
}
