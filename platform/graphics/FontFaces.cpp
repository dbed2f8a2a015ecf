/*
 * Turns a family and style into an open FreeType face set to the wanted size. face_for() calls
 * resolve(), which asks fontconfig once per family and style and remembers the answer; open_face()
 * then opens the file or returns the face already open. All of them work on one shared FaceTable
 * without locking it themselves. Specs that resolve to the same file share one face, so its size
 * holds only until the next face_for() call.
 */
#include "platform/graphics/FontFaces.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace {

struct FaceFile {
    std::string path;
    int index = 0;
    bool operator<(const FaceFile& other) const {
        return std::tie(path, index) < std::tie(other.path, other.index);
    }
};

// Held for the life of the process: FreeType's library, fontconfig's answers
// and the opened faces are never released (fonts are used until exit).
struct FaceTable {
    FT_Library library = nullptr;
    bool fontconfigReady = false;
    // Keyed by family and style, not size. An empty path records that nothing was found, so
    // fontconfig is not asked for that pair again.
    std::map<std::pair<std::string, std::string>, FaceFile> resolved;
    std::map<FaceFile, std::unique_ptr<LoadedFace>> faces;
    int32 nextId = 1;

    FaceTable() {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
        fontconfigReady = FcInit() == FcTrue;
    }
};

FaceTable& table() {
    static FaceTable* instance = new FaceTable;
    return *instance;
}

bool is_monospaced_family(const std::string& family) {
    return family.find("Mono") != std::string::npos;
}

// fontconfig always answers with its best match, which for an unknown family is
// the default face of the generic family added behind it.
bool match_file(const std::string& family, const std::string& style, FaceFile* found) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    const char* generic = is_monospaced_family(family) ? "monospace" : "sans-serif";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    if (!style.empty())
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8* file = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (ok) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // `file` points into `match`, so the path is copied out before the pattern is destroyed.
        found->path = reinterpret_cast<const char*>(file);
        found->index = index;
    }
    FcPatternDestroy(match);
    return ok;
}

LoadedFace* open_face(const FaceFile& file) {
    FaceTable& t = table();
    auto it = t.faces.find(file);
    if (it != t.faces.end())
        return it->second.get();
    // A failed open is not stored, so a later call tries the file again, and ids go only to faces
    // that opened.
    FT_Face face = nullptr;
    if (t.library == nullptr || FT_New_Face(t.library, file.path.c_str(), file.index, &face) != 0)
        return nullptr;
    auto loaded = std::make_unique<LoadedFace>();
    loaded->face = face;
    loaded->id = t.nextId++;
    loaded->file = file.path;
    return t.faces.emplace(file, std::move(loaded)).first->second.get();
}

LoadedFace* resolve(const FontSpec& font) {
    FaceTable& t = table();
    auto key = std::make_pair(font.family, font.style);
    auto it = t.resolved.find(key);
    if (it == t.resolved.end()) {
        FaceFile file;
        if (!t.fontconfigReady || !match_file(font.family, font.style, &file))
            file = {};
        it = t.resolved.emplace(key, file).first;
    }
    LoadedFace* face = it->second.path.empty() ? nullptr : open_face(it->second);
    if (face == nullptr && !font.family.empty()) {
        // The matched file would not open: any sans face of that style will do.
        FontSpec fallback = font;
        fallback.family.clear();
        // Recurses once at most, since the fallback's family is empty. The generic family is then
        // sans-serif, even when the font asked for was monospaced.
        face = resolve(fallback);
    }
    return face;
}

} // namespace

std::mutex& font_engine_mutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

int32 font_size_26_6(float size) {
    // The test is negated so that NaN, which fails it, also gives 64, one point. In range, 12.3
    // points make 787.2 and round to 787.
    if (!(size >= 1))
        return 64;
    if (size > 1000)
        return 64000;
    return int32(std::lround(size * 64));
}

LoadedFace* face_for(const FontSpec& font) {
    LoadedFace* face = resolve(font);
    if (face == nullptr)
        return nullptr;
    int32 size = font_size_26_6(font.size);
    // sizeInUse starts at 0 and sizes are at least 64, so a new face is always sized here. It is
    // updated only after FreeType accepts the size, so a refused one is tried again.
    if (face->sizeInUse != size) {
        if (FT_Set_Char_Size(face->face, 0, size, 72, 72) != 0)
            return nullptr;
        face->sizeInUse = size;
    }
    return face;
}
