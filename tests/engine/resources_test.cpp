// The engine image's resources, read back from the file, and its PNG icons.

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/graphics/Palette.h"
#include "platform/graphics/PngWriter.h"
#include "platform/storage/Resources.h"

namespace {

TEST(EngineResourcesTest, SignatureVersionAndFileType) {
    BResources resources(VX_ENGINE_IMAGE);
    ASSERT_EQ(resources.InitCheck(), B_OK);

    size_t size = 0;
    const char* signature =
        static_cast<const char*>(resources.LoadResource(B_MIME_STRING_TYPE, B_APP_SIGNATURE_RESOURCE, &size));
    ASSERT_NE(signature, nullptr);
    EXPECT_STREQ(signature, "application/x-vnd.brev-fftvisualplugin");
    EXPECT_EQ(size, strlen(signature) + 1);

    const char* type =
        static_cast<const char*>(resources.LoadResource(B_MIME_STRING_TYPE, B_FILE_TYPE_RESOURCE, &size));
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type, B_EXECUTABLE_MIME_TYPE);

    const void* data = resources.LoadResource(B_VERSION_INFO_TYPE, B_STANDARD_RESOURCE_ID, &size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, sizeof(version_info));
    version_info version;
    memcpy(&version, data, sizeof version);
    EXPECT_EQ(version.major, 0u);
    EXPECT_EQ(version.middle, 1u);
    EXPECT_EQ(version.minor, 0u);
    EXPECT_EQ(version.variety, uint32(B_APPV_ALPHA));
    EXPECT_EQ(version.internal, 0u);
    EXPECT_STREQ(version.short_info, "SoundPlay Plugin");
}

TEST(EngineResourcesTest, TheIconsArePalettePicturesAndTheirPngsShowThem) {
    BResources resources(VX_ENGINE_IMAGE);
    ASSERT_EQ(resources.InitCheck(), B_OK);
    struct Icon {
        type_code type;
        const char* name;
        int32 side;
        const char* png;
    };
    const Icon icons[] = {
        {B_LARGE_ICON_TYPE, B_LARGE_ICON_RESOURCE, 32, VX_ICON_DIR "/vortaxis-32.png"},
        {B_MINI_ICON_TYPE, B_MINI_ICON_RESOURCE, 16, VX_ICON_DIR "/vortaxis-16.png"},
    };
    const rgb_color* palette = system_palette();
    for (const Icon& icon : icons) {
        size_t size = 0;
        const uint8* pixels =
            static_cast<const uint8*>(resources.LoadResource(icon.type, B_ICON_RESOURCE_ID, &size));
        ASSERT_NE(pixels, nullptr) << icon.name;
        ASSERT_EQ(size, size_t(icon.side * icon.side));
        EXPECT_EQ(resources.LoadResource(icon.type, icon.name, nullptr), pixels);
        int distinct = 0;
        bool seen[256] = {};
        for (size_t i = 0; i < size; i++)
            distinct += !seen[pixels[i]] ? (seen[pixels[i]] = true, 1) : 0;
        EXPECT_GT(distinct, 3) << "a picture, not a blank";

        std::vector<uint8> rgb;
        int32 width = 0, height = 0;
        ASSERT_EQ(read_png_rgb24(icon.png, &rgb, &width, &height), B_OK) << icon.png;
        ASSERT_EQ(width, icon.side);
        ASSERT_EQ(height, icon.side);
        for (size_t i = 0; i < size; i++) {
            const rgb_color c = palette[pixels[i]];
            ASSERT_EQ(rgb[3 * i], c.red) << icon.png << " pixel " << i;
            ASSERT_EQ(rgb[3 * i + 1], c.green);
            ASSERT_EQ(rgb[3 * i + 2], c.blue);
        }
    }
}

} // namespace
