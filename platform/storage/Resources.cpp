/*
 * Reads typed, numbered and named data items from a section of an ELF file, and converts such
 * items to and from their flat form. SetTo loads the file, find_section copies out the section,
 * and unflatten_resources checks it and fills fItems, which the lookups search in order. The flat
 * form is a header, a table of entries, the names and then the data, with offsets counted from its
 * start. Pointers handed out lead into fItems and last until the next SetTo or the object's end.
 */
#include "platform/storage/Resources.h"

#include <elf.h>
#include <string.h>

#include <fstream>
#include <iterator>

namespace {

// Least significant byte first on any host: 0x01020304 becomes 04 03 02 01. get32 reverses it.
void put32(std::vector<uint8>* out, uint32 value) {
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(uint8(value >> shift));
}

uint32 get32(const uint8* p) {
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
}

// Subtracts instead of adding, because offset + size could wrap. With offset 8, length 16 and size
// 2^64 - 4 the sum would wrap to 4 and pass, but the size exceeds the remaining 8 and is refused.
// The first test keeps the subtraction from going below zero.
bool fits(uint64 offset, uint64 size, uint64 length) {
    return offset <= length && size <= length - offset;
}

// The bytes of the named section of an ELF file of either class, or false.
template <typename Ehdr, typename Shdr>
bool find_section(const std::vector<uint8>& file, const char* wanted, std::vector<uint8>* section) {
    if (file.size() < sizeof(Ehdr))
        return false;
    Ehdr header;
    // Copied because the bytes in the vector need not be aligned for the struct.
    memcpy(&header, file.data(), sizeof header);
    const uint64 count = header.e_shnum;
    // sectionHeader steps by sizeof(Shdr) and checks nothing itself, so entry size, table extent
    // and name table index are settled here. An empty table fails too, as no index is below zero.
    if (header.e_shentsize != sizeof(Shdr) || !fits(header.e_shoff, count * sizeof(Shdr), file.size()) ||
        header.e_shstrndx >= count)
        return false;
    auto sectionHeader = [&](uint64 index) {
        Shdr s;
        memcpy(&s, file.data() + header.e_shoff + index * sizeof(Shdr), sizeof s);
        return s;
    };
    const Shdr names = sectionHeader(header.e_shstrndx);
    if (!fits(names.sh_offset, names.sh_size, file.size()))
        return false;
    // Includes the terminating zero, so a longer name that merely begins with the wanted one does
    // not match.
    const size_t wantedLength = strlen(wanted) + 1;
    for (uint64 i = 0; i < count; i++) {
        const Shdr s = sectionHeader(i);
        // The name must start inside the name table with room for the whole comparison, or memcmp
        // would read past it. Such a section is skipped, not treated as an error.
        if (s.sh_name >= names.sh_size || names.sh_size - s.sh_name < wantedLength)
            continue;
        if (memcmp(file.data() + names.sh_offset + s.sh_name, wanted, wantedLength) != 0)
            continue;
        // A SHT_NOBITS section has no bytes in the file. The first section with the right name
        // decides; later ones are not tried.
        if (s.sh_type == SHT_NOBITS || !fits(s.sh_offset, s.sh_size, file.size()))
            return false;
        section->assign(file.begin() + s.sh_offset, file.begin() + s.sh_offset + s.sh_size);
        return true;
    }
    return false;
}

} // namespace

// The table's size follows from the item count, so name offsets are final in the first loop, while
// data offsets stay relative until all names are collected. One item named ab gives 12 + 24 = 36
// for the table end, and 3 name bytes put the data at 39. The words written below must add up to
// the struct sizes used here.
std::vector<uint8> flatten_resources(const std::vector<resource_item>& items) {
    std::vector<uint8> names;
    std::vector<uint8> data;
    std::vector<resource_entry> entries;
    const uint32 tableEnd = uint32(sizeof(resource_section_header) + items.size() * sizeof(resource_entry));
    for (const resource_item& item : items) {
        resource_entry entry{item.type, item.id, 0, uint32(item.name.size()), 0, uint32(item.data.size())};
        entry.nameOffset = tableEnd + uint32(names.size());
        names.insert(names.end(), item.name.begin(), item.name.end());
        // The zero is not part of nameLength, but unflatten_resources insists on it.
        names.push_back(0);
        entry.dataOffset = uint32(data.size());
        data.insert(data.end(), item.data.begin(), item.data.end());
        entries.push_back(entry);
    }
    std::vector<uint8> out;
    put32(&out, kResourceSectionMagic);
    put32(&out, kResourceSectionVersion);
    put32(&out, uint32(items.size()));
    const uint32 dataStart = tableEnd + uint32(names.size());
    for (const resource_entry& entry : entries) {
        put32(&out, entry.type);
        put32(&out, uint32(entry.id));
        put32(&out, entry.nameOffset);
        put32(&out, entry.nameLength);
        put32(&out, dataStart + entry.dataOffset);
        put32(&out, entry.dataSize);
    }
    out.insert(out.end(), names.begin(), names.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// All or nothing: a bad entry clears the items already read.
status_t unflatten_resources(const uint8* bytes, size_t length, std::vector<resource_item>* items) {
    items->clear();
    if (length < sizeof(resource_section_header) || get32(bytes) != kResourceSectionMagic ||
        get32(bytes + 4) != kResourceSectionVersion)
        return B_BAD_DATA;
    const uint64 count = get32(bytes + 8);
    // Computed in 64 bits, so a huge count cannot wrap to a small table size.
    if (!fits(sizeof(resource_section_header), count * sizeof(resource_entry), length))
        return B_BAD_DATA;
    for (uint64 i = 0; i < count; i++) {
        const uint8* e = bytes + sizeof(resource_section_header) + i * sizeof(resource_entry);
        const uint32 nameOffset = get32(e + 8);
        const uint32 nameLength = get32(e + 12);
        const uint32 dataOffset = get32(e + 16);
        const uint32 dataSize = get32(e + 20);
        // Widened before adding the zero byte, since 0xFFFFFFFF + 1 would be 0 in 32 bits. The
        // range test must come before the byte is read.
        if (!fits(nameOffset, uint64(nameLength) + 1, length) || bytes[nameOffset + nameLength] != 0 ||
            !fits(dataOffset, dataSize, length)) {
            items->clear();
            return B_BAD_DATA;
        }
        items->push_back({get32(e), int32(get32(e + 4)),
                          std::string(reinterpret_cast<const char*>(bytes + nameOffset), nameLength),
                          std::vector<uint8>(bytes + dataOffset, bytes + dataOffset + dataSize)});
    }
    return B_OK;
}

BResources::BResources() = default;

BResources::BResources(const char* path) {
    SetTo(path);
}

// The old items go first, so a failure leaves none behind. The status tells apart a file that
// cannot be opened, malformed data and a missing section.
status_t BResources::SetTo(const char* path) {
    fItems.clear();
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
        return fStatus = B_ENTRY_NOT_FOUND;
    const std::vector<uint8> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The size test also covers the read of the class byte below, which selects the 32 or 64 bit
    // header layout.
    if (file.size() < EI_NIDENT || memcmp(file.data(), ELFMAG, SELFMAG) != 0)
        return fStatus = B_BAD_DATA;
    std::vector<uint8> section;
    bool found = false;
    if (file[EI_CLASS] == ELFCLASS64)
        found = find_section<Elf64_Ehdr, Elf64_Shdr>(file, VX_RESOURCE_SECTION, &section);
    else if (file[EI_CLASS] == ELFCLASS32)
        found = find_section<Elf32_Ehdr, Elf32_Shdr>(file, VX_RESOURCE_SECTION, &section);
    else
        return fStatus = B_BAD_DATA;
    if (!found)
        return fStatus = B_NAME_NOT_FOUND;
    return fStatus = unflatten_resources(section.data(), section.size(), &fItems);
}

// Lets a caller list the items by counting up from 0 until it returns false. Null out pointers are
// skipped.
bool BResources::GetResourceInfo(int32 index, type_code* type, int32* id, const char** name,
                                 size_t* size) const {
    if (index < 0 || index >= CountResources())
        return false;
    const resource_item& item = fItems[index];
    if (type)
        *type = item.type;
    if (id)
        *id = item.id;
    if (name)
        *name = item.name.c_str();
    if (size)
        *size = item.data.size();
    return true;
}

// Returns the first match if type and id occur more than once.
const resource_item* BResources::Find(type_code type, int32 id) const {
    for (const resource_item& item : fItems) {
        if (item.type == type && item.id == id)
            return &item;
    }
    return nullptr;
}

bool BResources::HasResource(type_code type, int32 id) const {
    return Find(type, id) != nullptr;
}

// An empty item may also yield null, so HasResource is the way to tell it from a missing one.
const void* BResources::LoadResource(type_code type, int32 id, size_t* size) const {
    const resource_item* item = Find(type, id);
    if (size)
        *size = item ? item->data.size() : 0;
    return item ? item->data.data() : nullptr;
}

// Takes the first item of that type with exactly this name. A null name matches nothing and sets
// the size to 0.
const void* BResources::LoadResource(type_code type, const char* name, size_t* size) const {
    for (const resource_item& item : fItems) {
        if (item.type == type && name && item.name == name) {
            if (size)
                *size = item.data.size();
            return item.data.data();
        }
    }
    if (size)
        *size = 0;
    return nullptr;
}
