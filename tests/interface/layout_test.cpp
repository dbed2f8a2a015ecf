#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interface/plugin_interface.h"

// The records are read as words by images built elsewhere: field order and
// 32-bit fields must hold whatever the compiler.
TEST(InterfaceLayout, WordsKeepTheirOrderAndWidth) {
    EXPECT_EQ(offsetof(plugin_descriptor, magic), 0u);
    EXPECT_EQ(offsetof(plugin_descriptor, descriptor_version), 4u);
    EXPECT_EQ(sizeof(plugin_descriptor::flags), 4u);
    EXPECT_EQ(offsetof(visual_ops, ops_version), 4u);
    EXPECT_EQ(sizeof(visual_ops_host), offsetof(visual_ops, reserved7));
    EXPECT_EQ(offsetof(visual_ops, direct) + sizeof(void*), sizeof(visual_ops));
}

TEST(InterfaceLayout, MagicCodesSpellTheirFourCharacters) {
    auto fourcc = [](uint32_t code) {
        char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
        return std::string(text);
    };
    EXPECT_EQ(fourcc(VX_PLUGIN_DESCRIPTOR_MAGIC), "desc");
    EXPECT_EQ(fourcc(VX_VISUAL_OPS_MAGIC), "visu");
    EXPECT_EQ(VX_VISUAL_PLUGIN_FLAG, 4u);
}

// A host-facing table is a prefix of the engine-facing one.
TEST(InterfaceLayout, HostTableIsAPrefixOfTheFullTable) {
    visual_ops full{};
    full.magic = VX_VISUAL_OPS_MAGIC;
    full.ops_version = VX_OPS_VERSION;
    visual_ops_host host;
    std::memcpy(&host, &full, sizeof host);
    EXPECT_EQ(host.magic, VX_VISUAL_OPS_MAGIC);
    EXPECT_EQ(host.ops_version, 3);
}
