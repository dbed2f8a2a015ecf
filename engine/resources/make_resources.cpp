// Builds an image's resource section and its PNG icons from a few settings and
// an icon art file (see vortaxis_icons.txt). Run by the build:
//
//   make_resources --signature SIG --version MAJOR.MIDDLE.MINOR --variety NAME
//                  --short TEXT --long TEXT --icons ART --section OUT
//                  --png-large OUT --png-small OUT
//
// The icons are stored as B_CMAP8 pixels of the system palette; the PNGs show
// exactly those palette entries.

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/Palette.h"
#include "platform/graphics/PngWriter.h"
#include "platform/storage/Resources.h"

namespace {

struct Options {
    std::map<std::string, std::string> values;
    const std::string& Get(const char* name) const {
        static const std::string empty;
        auto it = values.find(name);
        return it == values.end() ? empty : it->second;
    }
};

struct Icon {
    int size = 0;
    std::vector<uint8> indices;
};

bool fail(const std::string& message) {
    fprintf(stderr, "make_resources: %s\n", message.c_str());
    return false;
}

bool read_icons(const std::string& path, Icon* large, Icon* small) {
    std::ifstream in(path);
    if (!in)
        return fail("cannot read " + path);
    std::map<char, uint8> legend;
    Icon* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "colour") {
            std::string key;
            int r, g, b;
            if (!(words >> key >> r >> g >> b) || key.size() != 1)
                return fail("bad colour line: " + line);
            legend[key[0]] = palette_index_for_color(uint8(r), uint8(g), uint8(b));
        } else if (word == "large" || word == "small") {
            current = word == "large" ? large : small;
            words >> current->size;
        } else {
            if (!current || int(line.size()) != current->size)
                return fail("bad icon row: " + line);
            for (char key : line) {
                auto it = legend.find(key);
                if (it == legend.end())
                    return fail(std::string("no colour for '") + key + "'");
                current->indices.push_back(it->second);
            }
        }
    }
    if (large->size != 32 || small->size != 16 || large->indices.size() != 32 * 32 ||
        small->indices.size() != 16 * 16)
        return fail("need a 32 x 32 large and a 16 x 16 small icon in " + path);
    return true;
}

bool write_icon_png(const std::string& path, const Icon& icon) {
    const rgb_color* palette = system_palette();
    std::vector<uint8> rgb;
    for (uint8 index : icon.indices) {
        rgb.push_back(palette[index].red);
        rgb.push_back(palette[index].green);
        rgb.push_back(palette[index].blue);
    }
    if (write_png_rgb24(path.c_str(), rgb.data(), icon.size, icon.size) != B_OK)
        return fail("cannot write " + path);
    return true;
}

resource_item string_item(int32 id, const char* name, const std::string& text) {
    std::vector<uint8> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return {B_MIME_STRING_TYPE, id, name, bytes};
}

bool version_item(const Options& options, resource_item* item) {
    static const char* const kVarieties[] = {"development", "alpha",         "beta",
                                             "gamma",       "golden master", "final"};
    version_info info{};
    if (sscanf(options.Get("--version").c_str(), "%u.%u.%u", &info.major, &info.middle, &info.minor) != 3)
        return fail("bad --version");
    info.variety = 6;
    for (uint32 i = 0; i < 6; i++) {
        if (options.Get("--variety") == kVarieties[i])
            info.variety = i;
    }
    if (info.variety == 6)
        return fail("bad --variety");
    info.internal = 0;
    snprintf(info.short_info, sizeof info.short_info, "%s", options.Get("--short").c_str());
    snprintf(info.long_info, sizeof info.long_info, "%s", options.Get("--long").c_str());
    const uint8* bytes = reinterpret_cast<const uint8*>(&info);
    *item = {B_VERSION_INFO_TYPE, B_STANDARD_RESOURCE_ID, B_APP_VERSION_RESOURCE,
             std::vector<uint8>(bytes, bytes + sizeof info)};
    return true;
}

bool build(const Options& options) {
    Icon large, small;
    resource_item version;
    if (!read_icons(options.Get("--icons"), &large, &small) || !version_item(options, &version))
        return false;
    const std::vector<resource_item> items = {
        string_item(B_STANDARD_RESOURCE_ID, B_APP_SIGNATURE_RESOURCE, options.Get("--signature")),
        version,
        string_item(2, B_FILE_TYPE_RESOURCE, B_EXECUTABLE_MIME_TYPE),
        {B_LARGE_ICON_TYPE, B_ICON_RESOURCE_ID, B_LARGE_ICON_RESOURCE, large.indices},
        {B_MINI_ICON_TYPE, B_ICON_RESOURCE_ID, B_MINI_ICON_RESOURCE, small.indices},
    };
    const std::vector<uint8> section = flatten_resources(items);
    std::ofstream out(options.Get("--section"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(section.data()), std::streamsize(section.size()));
    if (!out)
        return fail("cannot write " + options.Get("--section"));
    return write_icon_png(options.Get("--png-large"), large) &&
           write_icon_png(options.Get("--png-small"), small);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2)
        options.values[argv[i]] = argv[i + 1];
    return build(options) ? 0 : 1;
}
