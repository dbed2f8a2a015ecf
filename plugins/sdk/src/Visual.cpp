#include "vxshell/Visual.h"

#include <cstring>

namespace vxshell {

void Visual::Resize(Size, color_space) {}

void Visual::DrawRGB32(uint32* pixels, Size size, const Block&, uint32) {
    std::memset(pixels, 0, size.Pixels() * 4);
}

bool Visual::Draw(const Picture& picture, const Block& block, uint32 color, uint32* scratch) {
    if (picture.space == B_RGB32) {
        DrawRGB32(static_cast<uint32*>(picture.bits), picture.size, block, color);
        return true;
    }
    if (BytesPerPixel(picture.space) == 0 || !scratch)
        return false;
    DrawRGB32(scratch, picture.size, block, color);
    const uint8* palette = picture.space == B_CMAP8 ? PaletteTable() : nullptr;
    return ConvertFromRGB32(scratch, picture.bits, picture.size.Pixels(), picture.space, palette);
}

void Visual::AddFields(std::vector<Field>&) const {}

std::string Visual::ApplyFields(const std::vector<Field>&) {
    return {};
}

void Visual::SongChanged() {}

} // namespace vxshell
