/*
 * Checks the functions that split text into lines and turn byte offsets into caret positions and
 * back, without a window. A line is a half-open range of bytes in the text, so the helpers cut
 * lines out of the original string and measure them with the same font the layout was given.
 * Limits are mostly taken from measured strings or compared with measured widths, which keeps the
 * tests free of fixed glyph sizes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/interface/TextLayout.h"

namespace {

// Layout and measuring must use the same font, or the widths compared below would not match.
FontSpec plain() {
    return FontSpec{};
}

std::string shown(const std::string& text, const TextLine& line) {
    return text.substr(line.start, line.end - line.start);
}

// A wrapped line keeps the space it broke at, which does not count toward the limit, so it is cut
// before measuring.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

float width(const std::string& s) {
    return string_width(s.c_str(), plain());
}

// Every byte but the hard breaks lies in exactly one line, in order.
void expect_covers(const std::string& text, const std::vector<TextLine>& lines) {
    std::string rebuilt;
    for (size_t i = 0; i < lines.size(); i++) {
        // Lines that meet were wrapped; a gap must be exactly one byte, the newline, which belongs
        // to no line.
        if (i > 0 && lines[i].start != lines[i - 1].end) {
            ASSERT_EQ(lines[i].start, lines[i - 1].end + 1);
            ASSERT_EQ(text[lines[i - 1].end], '\n');
            rebuilt += '\n';
        }
        rebuilt += shown(text, lines[i]);
    }
    EXPECT_EQ(rebuilt, text);
}

TEST(TextLayout, Utf8StepsOverWholeCharacters) {
    // The characters take 1, 2 and 3 bytes, so the boundaries are 0, 1, 3 and 6.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC"; // a, e-acute, euro sign
    EXPECT_EQ(utf8_next(text, 0), 1);
    EXPECT_EQ(utf8_next(text, 1), 3);
    EXPECT_EQ(utf8_next(text, 3), 6);
    EXPECT_EQ(utf8_next(text, 6), 6);
    EXPECT_EQ(utf8_previous(text, 6), 3);
    EXPECT_EQ(utf8_previous(text, 3), 1);
    EXPECT_EQ(utf8_previous(text, 0), 0);
    EXPECT_EQ(utf8_previous(text, 99), 6);
}

TEST(TextLayout, WrapsGreedilyAtWords) {
    const std::string text = "The quick brown fox jumps over the lazy dog and keeps running far away";
    for (float limit : {60.0f, 110.0f, 180.0f}) {
        SCOPED_TRACE(limit);
        std::vector<TextLine> lines = layout_text_lines(text, plain(), limit, true);
        ASSERT_GT(lines.size(), 1u);
        expect_covers(text, lines);
        for (size_t i = 0; i < lines.size(); i++) {
            std::string visible = trimmed(shown(text, lines[i]));
            EXPECT_LE(width(visible), limit) << visible;
            if (i + 1 < lines.size()) {
                // The next line's first word would not have fitted.
                std::string next = shown(text, lines[i + 1]);
                // When no space follows, find gives npos and substr takes the rest of the line.
                std::string withNext = shown(text, lines[i]) + next.substr(0, next.find(' '));
                EXPECT_GT(width(withNext), limit) << withNext;
                EXPECT_EQ(text[lines[i].end - 1], ' ') << "broke inside a word";
            }
        }
    }
}

TEST(TextLayout, HardBreaksAndNoWrap) {
    const std::string text = "first line that is long\n\nthird\n";
    std::vector<TextLine> lines = layout_text_lines(text, plain(), 10, false);
    // The two newlines in a row make an empty line, and the one at the end opens another.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(shown(text, lines[0]), "first line that is long");
    EXPECT_EQ(shown(text, lines[1]), "");
    EXPECT_EQ(shown(text, lines[2]), "third");
    EXPECT_EQ(shown(text, lines[3]), "");
    expect_covers(text, lines);
    EXPECT_EQ(layout_text_lines("", plain(), 100, true).size(), 1u);
}

TEST(TextLayout, BreaksAWordWiderThanTheLine) {
    const std::string text = "Supercalifragilisticexpialidocious ok";
    const float limit = width("Supercal");
    std::vector<TextLine> lines = layout_text_lines(text, plain(), limit, true);
    expect_covers(text, lines);
    ASSERT_GT(lines.size(), 3u);
    for (const TextLine& line : lines) {
        EXPECT_GT(line.end, line.start);
        EXPECT_LE(width(trimmed(shown(text, line))), limit);
    }
    // Even a line narrower than one character makes progress.
    std::vector<TextLine> narrow = layout_text_lines("abc", plain(), 1, true);
    EXPECT_EQ(narrow.size(), 3u);
}

TEST(TextLayout, CaretPositionsRoundTrip) {
    const std::string text = "hello world";
    std::vector<TextLine> lines = layout_text_lines(text, plain(), 1000, true);
    ASSERT_EQ(lines.size(), 1u);
    for (int32 offset = 0; offset <= int32(text.size()); offset++) {
        float x = x_for_offset(text, lines[0], offset, plain());
        EXPECT_FLOAT_EQ(x, width(text.substr(0, offset)));
        // The small step to the right keeps rounding from dropping the point to the character
        // before.
        EXPECT_EQ(offset_for_x(text, lines[0], x + 0.4f, plain()), offset);
    }
    EXPECT_EQ(offset_for_x(text, lines[0], -50, plain()), 0);
    EXPECT_EQ(offset_for_x(text, lines[0], 5000, plain()), int32(text.size()));
}

TEST(TextLayout, LineIndexForOffset) {
    const std::string text = "aaa bbb ccc";
    // Makes "aaa ", "bbb " and "ccc", starting at 0, 4 and 8. Offset 4, where two lines meet,
    // belongs to the later one.
    std::vector<TextLine> lines = layout_text_lines(text, plain(), width("aaa "), true);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(line_index_for_offset(lines, 0), 0);
    EXPECT_EQ(line_index_for_offset(lines, lines[1].start), 1);
    EXPECT_EQ(line_index_for_offset(lines, lines[1].start - 1), 0);
    EXPECT_EQ(line_index_for_offset(lines, int32(text.size())), 2);
}

} // namespace
