#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/image.h"

namespace {

TEST(ImageTest, LoadsImageAndFindsItsSymbols) {
    image_id image = load_add_on(VX_TEST_ADDON);
    ASSERT_GT(image, 0);
    void* address = nullptr;
    ASSERT_EQ(get_image_symbol(image, "test_addon_answer", B_SYMBOL_TYPE_TEXT, &address), B_OK);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)(int)>(address)(20), 41);
    ASSERT_EQ(get_image_symbol(image, "test_addon_datum", B_SYMBOL_TYPE_DATA, &address), B_OK);
    EXPECT_EQ(*static_cast<int*>(address), 42);

    // A second load is a second id for the same image.
    image_id again = load_add_on(VX_TEST_ADDON);
    ASSERT_GT(again, 0);
    EXPECT_NE(again, image);
    EXPECT_EQ(unload_add_on(again), B_OK);
    EXPECT_EQ(unload_add_on(image), B_OK);
    EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
    EXPECT_EQ(get_image_symbol(image, "test_addon_answer", B_SYMBOL_TYPE_TEXT, &address), B_BAD_IMAGE_ID);
}

struct MissingCase {
    const char* symbol;
    int32 type;
};

class MissingSymbolTest : public ::testing::TestWithParam<MissingCase> {};

// Absent names, symbols of the wrong kind, and symbols that only the image's
// dependencies define are all missing from the image.
TEST_P(MissingSymbolTest, AnswersMissingSymbol) {
    image_id image = load_add_on(VX_TEST_ADDON);
    ASSERT_GT(image, 0);
    void* address = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(get_image_symbol(image, GetParam().symbol, GetParam().type, &address), B_MISSING_SYMBOL);
    EXPECT_EQ(address, reinterpret_cast<void*>(0x1));
    unload_add_on(image);
}

INSTANTIATE_TEST_SUITE_P(Symbols, MissingSymbolTest,
                         ::testing::Values(MissingCase{"get_plugin_list", B_SYMBOL_TYPE_TEXT},
                                           MissingCase{"test_addon_datum", B_SYMBOL_TYPE_TEXT},
                                           MissingCase{"test_addon_answer", B_SYMBOL_TYPE_DATA},
                                           MissingCase{"malloc", B_SYMBOL_TYPE_TEXT}));

TEST(ImageTest, FilesThatAreNoImagesGiveNegativeIds) {
    char dir[] = "/tmp/vx_image_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string text = std::string(dir) + "/notes.txt";
    FILE* file = std::fopen(text.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not an image\n", file);
    std::fclose(file);

    EXPECT_LT(load_add_on(text.c_str()), 0);
    EXPECT_LT(load_add_on((std::string(dir) + "/missing").c_str()), 0);
    EXPECT_LT(load_add_on(dir), 0);
    // Refused without being opened: nobody writes the pipe.
    const std::string pipe = std::string(dir) + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_EQ(load_add_on(pipe.c_str()), B_NOT_AN_EXECUTABLE);
    std::remove(pipe.c_str());
    EXPECT_LT(load_add_on(nullptr), 0);
    std::remove(text.c_str());
    std::remove(dir);
}

} // namespace
