/*
 * Splits UTF-8 text into lines of byte offsets and converts between offsets and x positions on a
 * line. layout_text_lines cuts at '\n' and passes non-empty paragraphs to wrap_paragraph, which
 * fills lines word by word and turns to fitting_end when a line's first word is too wide. The
 * geometry functions need the same text and font the lines were made with, since lines hold
 * offsets and no text of their own.
 */
#include "platform/interface/TextLayout.h"

#include <algorithm>

namespace {

// Continuation bytes have the form 10xxxxxx: of the pair 0xC3 0xA9, the second gives 0x80 under
// the mask and the first gives 0xC0.
bool is_continuation(char c) {
    return (static_cast<uint8>(c) & 0xC0) == 0x80;
}

float width_of(const std::string& text, int32 start, int32 end, const FontSpec& font) {
    if (end <= start)
        return 0;
    return string_width(text.substr(start, end - start).c_str(), font);
}

// The longest run of whole characters from `start` that fits `width`, at least
// one character so that every line makes progress.
int32 fitting_end(const std::string& text, int32 start, int32 limit, float width, const FontSpec& font) {
    int32 end = utf8_next(text, start);
    for (int32 next = utf8_next(text, end); end < limit; next = utf8_next(text, end)) {
        if (width_of(text, start, next, font) > width)
            break;
        end = next;
    }
    return std::min(end, limit);
}

// Appends the lines of one paragraph [start, end) (no '\n' inside).
void wrap_paragraph(const std::string& text, int32 start, int32 end, const FontSpec& font, float width,
                    std::vector<TextLine>* lines) {
    int32 lineStart = start;
    while (true) {
        int32 lineEnd = lineStart; // end of the last word accepted, spaces included
        int32 pos = lineStart;
        bool fitsAll = true;
        while (pos < end) {
            int32 wordEnd = pos;
            // Spaces can stand here only at the paragraph's start, as later ones were taken by the
            // word before. They are measured together with the first word.
            while (wordEnd < end && text[wordEnd] == ' ')
                ++wordEnd;
            while (wordEnd < end && text[wordEnd] != ' ')
                ++wordEnd;
            // Measured before the trailing spaces are skipped, so those may hang past the edge.
            // With "ab cd ef" and room for just "ab cd", the lines become [0, 6) and [6, 8).
            if (width_of(text, lineStart, wordEnd, font) > width) {
                fitsAll = false;
                break;
            }
            while (wordEnd < end && text[wordEnd] == ' ')
                ++wordEnd;
            lineEnd = pos = wordEnd;
        }
        if (fitsAll) {
            lines->push_back({lineStart, end});
            return;
        }
        if (lineEnd == lineStart) {
            // Not even the first word fits: break it between characters, and
            // let spaces that follow the broken piece hang on its line.
            lineEnd = fitting_end(text, lineStart, end, width, font);
            while (lineEnd < end && text[lineEnd] == ' ')
                ++lineEnd;
        }
        lines->push_back({lineStart, lineEnd});
        // The broken piece and its spaces may have used up the paragraph; going round again would
        // add an empty line.
        if (lineEnd >= end)
            return;
        lineStart = lineEnd;
    }
}

} // namespace

int32 utf8_next(const std::string& text, int32 offset) {
    int32 size = static_cast<int32>(text.size());
    if (offset < 0)
        return 0;
    if (offset >= size)
        return size;
    ++offset;
    while (offset < size && is_continuation(text[offset]))
        ++offset;
    return offset;
}

int32 utf8_previous(const std::string& text, int32 offset) {
    int32 size = static_cast<int32>(text.size());
    if (offset > size)
        return size;
    if (offset <= 0)
        return 0;
    --offset;
    while (offset > 0 && is_continuation(text[offset]))
        --offset;
    return offset;
}

std::vector<TextLine> layout_text_lines(const std::string& text, const FontSpec& font, float width,
                                        bool wrap) {
    std::vector<TextLine> lines;
    int32 size = static_cast<int32>(text.size());
    int32 start = 0;
    // The end test comes after the push, so empty text still gives {0, 0}, and "a\n" gives {0, 1}
    // and {2, 2}.
    while (true) {
        int32 end = start;
        while (end < size && text[end] != '\n')
            ++end;
        if (wrap && end > start)
            wrap_paragraph(text, start, end, font, std::max(width, 1.0f), &lines);
        else
            lines.push_back({start, end});
        if (end >= size)
            break;
        start = end + 1;
    }
    return lines;
}

int32 line_index_for_offset(const std::vector<TextLine>& lines, int32 offset) {
    auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                  [](int32 value, const TextLine& line) { return value < line.start; });
    return std::max<int32>(0, static_cast<int32>(after - lines.begin()) - 1);
}

float x_for_offset(const std::string& text, const TextLine& line, int32 offset, const FontSpec& font) {
    return width_of(text, line.start, std::clamp(offset, line.start, line.end), font);
}

int32 offset_for_x(const std::string& text, const TextLine& line, float x, const FontSpec& font) {
    int32 best = line.start;
    float previous = 0;
    for (int32 pos = line.start; pos < line.end;) {
        int32 next = utf8_next(text, pos);
        float right = width_of(text, line.start, next, font);
        // The middle of a character decides its side: with characters 10 wide, x = 14 lies before
        // the second one's middle at 15 and gives offset 1, while x = 16 goes on to offset 2.
        if (x < (previous + right) / 2)
            return pos;
        best = next;
        previous = right;
        pos = next;
    }
    return best;
}
