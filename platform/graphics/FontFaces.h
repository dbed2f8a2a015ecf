// The font engine's faces: fontconfig finds the file for a family and style,
// FreeType opens it once. Internal to FontEngine.cpp and its tests' subject;
// every call here is made with font_engine_mutex() held.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>

#include "platform/graphics/FontEngine.h"

// Guards FreeType, fontconfig and every cache of the font engine.
std::mutex& font_engine_mutex();

struct LoadedFace {
    FT_Face face = nullptr;
    int32 id = 0;        // small number naming the face in glyph keys
    int32 sizeInUse = 0; // the face's current size, 26.6 points
    std::string file;
};

// Sizes in 26.6 points as the engine uses them: 1 to 1000 points, NaN as 1.
int32 font_size_26_6(float size);

// [lock held] The face for `font` set to its size, or null when no face at
// all can be opened. Faces live for the rest of the process.
LoadedFace* face_for(const FontSpec& font);
