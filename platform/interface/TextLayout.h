// Line breaking and caret geometry for the text views. Pure functions of the
// text and the font: [any thread], never block beyond the font engine's mutex.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/FontEngine.h"
#include "platform/support/SupportDefs.h"

// One laid-out line: bytes [start, end) are shown; a hard break ('\n') after
// `end` belongs to no line. Spaces at a soft break stay at the end of the line
// they follow, so every byte but the '\n's lies in exactly one line.
struct TextLine {
    int32 start = 0;
    int32 end = 0;
};

// The offset of the character after (before) the one at `offset`, stepping
// over UTF-8 continuation bytes; clamped to [0, size].
int32 utf8_next(const std::string& text, int32 offset);
int32 utf8_previous(const std::string& text, int32 offset);

// Breaks `text` into lines: at every '\n', and, when `wrap` is set, between
// words so that no line's visible part is wider than `width`. A word wider than
// `width` on its own is broken between characters (at least one per line).
// Always at least one line; a text ending in '\n' ends with an empty line.
std::vector<TextLine> layout_text_lines(const std::string& text, const FontSpec& font, float width,
                                        bool wrap);

// The index of the line holding `offset`; an offset at a soft break belongs to
// the line that starts there.
int32 line_index_for_offset(const std::vector<TextLine>& lines, int32 offset);

// The pen position of `offset` (clamped to the line) from the line's left edge.
float x_for_offset(const std::string& text, const TextLine& line, int32 offset, const FontSpec& font);

// The character boundary of `line` nearest to `x` (from the line's left edge).
int32 offset_for_x(const std::string& text, const TextLine& line, float x, const FontSpec& font);
