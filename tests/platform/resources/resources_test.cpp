// The resource section's format: what is flattened reads back the same, and a
// malformed section or file is refused without reading past its end.

#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>

#include "platform/storage/Resources.h"

namespace {

const std::vector<resource_item> kItems = {
    {B_MIME_STRING_TYPE, 1, "BEOS:APP_SIG", {'a', '/', 'b', 0}},
    {B_LARGE_ICON_TYPE, 101, "BEOS:L:STD_ICON", std::vector<uint8>(1024, 7)},
    {make_type_code('E', 'M', 'P', 'T'), -3, "", {}},
};

TEST(ResourcesTest, FlattenedItemsReadBackInOrder) {
    const std::vector<uint8> bytes = flatten_resources(kItems);
    std::vector<resource_item> items;
    ASSERT_EQ(unflatten_resources(bytes.data(), bytes.size(), &items), B_OK);
    ASSERT_EQ(items.size(), kItems.size());
    for (size_t i = 0; i < items.size(); i++) {
        EXPECT_EQ(items[i].type, kItems[i].type);
        EXPECT_EQ(items[i].id, kItems[i].id);
        EXPECT_EQ(items[i].name, kItems[i].name);
        EXPECT_EQ(items[i].data, kItems[i].data);
    }
}

TEST(ResourcesTest, EveryTruncationAndEveryCorruptedWordIsRefusedOrStaysInside) {
    const std::vector<uint8> bytes = flatten_resources(kItems);
    std::vector<resource_item> items;
    // Cut anywhere before the last byte of data: refused (run under the
    // address sanitizer, this also shows nothing past the end is read).
    for (size_t length = 0; length < bytes.size(); length++) {
        std::vector<uint8> cut(bytes.begin(), bytes.begin() + length);
        EXPECT_EQ(unflatten_resources(cut.data(), cut.size(), &items), B_BAD_DATA) << length;
        EXPECT_TRUE(items.empty());
    }
    // Any byte of the header and the table set to 0xff: refused or still well
    // inside the section.
    const size_t table = sizeof(resource_section_header) + kItems.size() * sizeof(resource_entry);
    for (size_t at = 0; at < table; at++) {
        std::vector<uint8> bad = bytes;
        bad[at] = 0xff;
        const status_t status = unflatten_resources(bad.data(), bad.size(), &items);
        EXPECT_TRUE(status == B_OK || status == B_BAD_DATA);
    }
}

TEST(ResourcesTest, FilesWithoutResourcesAreTold) {
    BResources missing("/nonexistent/file");
    EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);

    const std::string text = ::testing::TempDir() + "resources_text";
    std::ofstream(text) << "not an image";
    BResources notElf(text.c_str());
    EXPECT_EQ(notElf.InitCheck(), B_BAD_DATA);
    remove(text.c_str());

    // The test program itself is an image without the section.
    BResources plain("/proc/self/exe");
    EXPECT_EQ(plain.InitCheck(), B_NAME_NOT_FOUND);
    EXPECT_EQ(plain.CountResources(), 0);
    EXPECT_EQ(plain.LoadResource(B_MIME_STRING_TYPE, 1, nullptr), nullptr);
}

} // namespace
