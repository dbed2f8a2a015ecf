#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/PngWriter.h"

namespace {

class PngFiles : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-png-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fDirectory = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(fDirectory); }
    std::string PathOf(const char* name) const { return (fDirectory / name).string(); }

    std::filesystem::path fDirectory;
};

std::vector<uint8> random_bytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8> bytes(count);
    for (uint8& b : bytes)
        b = uint8(random());
    return bytes;
}

} // namespace

TEST_F(PngFiles, RgbWrittenThenReadIsIdentical) {
    const int32 width = 37, height = 11;
    std::vector<uint8> rgb = random_bytes(size_t(width) * height * 3, 1);
    std::string path = PathOf("rgb.png");
    ASSERT_EQ(write_png_rgb24(path.c_str(), rgb.data(), width, height), B_OK);
    std::vector<uint8> back;
    int32 w = 0, h = 0;
    ASSERT_EQ(read_png_rgb24(path.c_str(), &back, &w, &h), B_OK);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(back, rgb);
}

// A screenshot holds exactly what the row conversion makes of each space, rows
// padded or not.
TEST_F(PngFiles, SurfacesOfEverySpaceAreWrittenAsTheirColours) {
    const color_space spaces[] = {B_CMAP8, B_RGB15, B_RGBA15, B_RGB16, B_RGB32};
    for (color_space space : spaces) {
        const int32 width = 9, height = 5, bytesPerRow = width * bytes_per_pixel(space) + 3;
        std::vector<uint8> bits = random_bytes(size_t(bytesPerRow) * height, unsigned(space));
        Surface surface{bits.data(), width, height, bytesPerRow, space};
        std::string path = PathOf("surface.png");
        ASSERT_EQ(write_png(path.c_str(), surface), B_OK) << space;
        std::vector<uint8> want(size_t(width) * height * 3);
        for (int32 y = 0; y < height; y++)
            convert_row_to_rgb24(surface.Row(y), space, width, want.data() + y * width * 3);
        std::vector<uint8> back;
        int32 w = 0, h = 0;
        ASSERT_EQ(read_png_rgb24(path.c_str(), &back, &w, &h), B_OK);
        EXPECT_EQ(back, want) << space;
    }
}

TEST_F(PngFiles, FailuresAreReportedAndLeaveNothingBehind) {
    uint8 pixel[3] = {1, 2, 3};
    EXPECT_EQ(write_png_rgb24(PathOf("none/x.png").c_str(), pixel, 1, 1), B_IO_ERROR);
    EXPECT_EQ(write_png_rgb24(PathOf("zero.png").c_str(), pixel, 0, 1), B_BAD_VALUE);
    Surface unknown{pixel, 1, 1, 3, color_space(0x1234)};
    EXPECT_EQ(write_png(PathOf("unknown.png").c_str(), unknown), B_BAD_VALUE);
    EXPECT_FALSE(std::filesystem::exists(PathOf("zero.png")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("unknown.png")));
}

TEST_F(PngFiles, ReadingMissingOrDamagedFilesFailsWithoutTouchingTheOutputs) {
    std::vector<uint8> rgb = random_bytes(64 * 64 * 3, 2);
    std::string good = PathOf("good.png");
    ASSERT_EQ(write_png_rgb24(good.c_str(), rgb.data(), 64, 64), B_OK);
    auto size = std::filesystem::file_size(good);
    std::filesystem::copy_file(good, PathOf("cut.png"));
    std::filesystem::resize_file(PathOf("cut.png"), size / 2);
    std::ofstream(PathOf("text.png")) << "not a picture";

    struct Case {
        const char* name;
        status_t want;
    } cases[] = {{"missing.png", B_ENTRY_NOT_FOUND}, {"cut.png", B_BAD_DATA}, {"text.png", B_BAD_DATA}};
    for (const Case& c : cases) {
        std::vector<uint8> out = {9};
        int32 w = -5, h = -5;
        EXPECT_EQ(read_png_rgb24(PathOf(c.name).c_str(), &out, &w, &h), c.want) << c.name;
        EXPECT_EQ(out, std::vector<uint8>{9});
        EXPECT_EQ(w, -5);
        EXPECT_EQ(h, -5);
    }
}
