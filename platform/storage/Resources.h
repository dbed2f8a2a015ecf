// Resources of an image file: small typed, numbered and named blobs (the
// application signature, its version, its icons) stored inside the file.
//
// They live in the ELF section ".vx_resources", not loaded into memory, laid
// out as follows (all words 32-bit little-endian, offsets from the start of
// the section):
//
//   resource_section_header   magic 'VXRS' (0x56585253), version 1, count
//   count x resource_entry    type, id, name offset, name length (without its
//                             terminating 0), data offset, data size
//   names and data            each name followed by a 0 byte
//
// Images get the section from a resource file made by the build (see
// engine/resources/); BResources reads it back.
#pragma once

#include <string>
#include <vector>

#include "platform/support/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

enum : type_code {
    B_MIME_STRING_TYPE = make_type_code('M', 'I', 'M', 'S'),  // a MIME type string with its 0 byte
    B_VERSION_INFO_TYPE = make_type_code('A', 'P', 'P', 'V'), // a version_info record
    B_LARGE_ICON_TYPE = make_type_code('I', 'C', 'O', 'N'),   // 32 x 32 B_CMAP8 pixels, rows top first
    B_MINI_ICON_TYPE = make_type_code('M', 'I', 'C', 'N'),    // 16 x 16 B_CMAP8 pixels, rows top first
};

// The names and ids under which programs keep their standard resources.
#define B_APP_SIGNATURE_RESOURCE "BEOS:APP_SIG"
#define B_APP_VERSION_RESOURCE "BEOS:APP_VERSION"
#define B_FILE_TYPE_RESOURCE "BEOS:TYPE"
#define B_LARGE_ICON_RESOURCE "BEOS:L:STD_ICON"
#define B_MINI_ICON_RESOURCE "BEOS:M:STD_ICON"
enum : int32 { B_STANDARD_RESOURCE_ID = 1, B_ICON_RESOURCE_ID = 101 };

// The file type of a program.
#define B_EXECUTABLE_MIME_TYPE "application/x-vnd.Be-elfexecutable"

enum version_variety : uint32 {
    B_APPV_DEVELOPMENT = 0,
    B_APPV_ALPHA = 1,
    B_APPV_BETA = 2,
    B_APPV_GAMMA = 3,
    B_APPV_GOLDEN_MASTER = 4,
    B_APPV_FINAL = 5,
};

// An application-version resource, stored as is (340 bytes).
struct version_info {
    uint32 major;
    uint32 middle;
    uint32 minor;
    uint32 variety;
    uint32 internal;
    char short_info[64];
    char long_info[256];
};
static_assert(sizeof(version_info) == 340);

struct resource_section_header {
    uint32 magic;
    uint32 version;
    uint32 count;
};

struct resource_entry {
    type_code type;
    int32 id;
    uint32 nameOffset;
    uint32 nameLength;
    uint32 dataOffset;
    uint32 dataSize;
};

constexpr uint32 kResourceSectionMagic = 0x56585253; // 'VXRS'
constexpr uint32 kResourceSectionVersion = 1;
#define VX_RESOURCE_SECTION ".vx_resources"

// One resource as the builder and the reader see it.
struct resource_item {
    type_code type;
    int32 id;
    std::string name;
    std::vector<uint8> data;
};

// [any thread] The bytes of a ".vx_resources" section holding `items` in order.
std::vector<uint8> flatten_resources(const std::vector<resource_item>& items);
// [any thread] The resources of a section's bytes; B_BAD_DATA when they are not
// a well-formed section (every offset and size is checked against its length).
status_t unflatten_resources(const uint8* bytes, size_t length, std::vector<resource_item>* items);

// The resources of one image file, read once by SetTo. Not thread-safe.
class BResources {
public:
    BResources();
    explicit BResources(const char* path);

    // Reads the file's resource section. B_OK; B_ENTRY_NOT_FOUND for a missing
    // file; B_BAD_DATA for a file that is not an ELF image or whose section is
    // malformed; B_NAME_NOT_FOUND for an image without resources.
    status_t SetTo(const char* path);
    status_t InitCheck() const { return fStatus; }

    int32 CountResources() const { return int32(fItems.size()); }
    // The index-th resource; false past the end. Pointers stay valid until SetTo.
    bool GetResourceInfo(int32 index, type_code* type, int32* id, const char** name, size_t* size) const;
    bool HasResource(type_code type, int32 id) const;
    // The data of a resource, or null; its size in *size when given.
    const void* LoadResource(type_code type, int32 id, size_t* size) const;
    const void* LoadResource(type_code type, const char* name, size_t* size) const;

private:
    std::vector<resource_item> fItems;
    status_t fStatus = B_NO_INIT;

    const resource_item* Find(type_code type, int32 id) const;
};
