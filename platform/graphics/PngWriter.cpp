#include "platform/graphics/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng would print its complaints; the caller gets a status instead.
void fail_silently(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void ignore_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; it must not jump across C++ objects that
// need destruction, so these helpers own nothing but libpng's state and the
// caller's buffers outlive them.
bool encode(FILE* file, const uint8* rgb, int32 width, int32 height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail_silently, ignore_warning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32 y = 0; y < height; y++)
        png_write_row(png, rgb + int64(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

status_t write_file(const char* path, const uint8* rgb, int32 width, int32 height) {
    File file(std::fopen(path, "wb"));
    if (!file)
        return B_IO_ERROR;
    bool written = encode(file.get(), rgb, width, height);
    bool closed = std::fclose(file.release()) == 0;
    if (written && closed)
        return B_OK;
    std::remove(path);
    return B_IO_ERROR;
}

// Decodes any PNG down to 8-bit RGB into *rgb.
bool decode(FILE* file, std::vector<uint8>* rgb, int32* width, int32* height) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail_silently, ignore_warning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // Both live outside the jump's reach: they are declared before setjmp and
    // destroyed by the caller or on the way out, never skipped by a longjmp.
    std::vector<uint8>& pixels = *rgb;
    std::vector<png_bytep> rows;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16)
        png_error(png, "size");
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 3)
        png_error(png, "layout");
    pixels.resize(size_t(w) * h * 3);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; y++)
        rows[y] = pixels.data() + size_t(y) * w * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    *width = int32(w);
    *height = int32(h);
    return true;
}

} // namespace

status_t write_png_rgb24(const char* path, const uint8* rgb, int32 width, int32 height) {
    if (path == nullptr || rgb == nullptr || width <= 0 || height <= 0)
        return B_BAD_VALUE;
    return write_file(path, rgb, width, height);
}

status_t write_png(const char* path, const Surface& source) {
    if (path == nullptr || !source.IsValid())
        return B_BAD_VALUE;
    std::vector<uint8> rgb(size_t(source.width) * source.height * 3);
    for (int32 y = 0; y < source.height; y++)
        convert_row_to_rgb24(source.Row(y), source.space, source.width,
                             rgb.data() + size_t(y) * source.width * 3);
    return write_file(path, rgb.data(), source.width, source.height);
}

status_t read_png_rgb24(const char* path, std::vector<uint8>* rgb, int32* width, int32* height) {
    if (path == nullptr || rgb == nullptr || width == nullptr || height == nullptr)
        return B_BAD_VALUE;
    File file(std::fopen(path, "rb"));
    if (!file)
        return B_ENTRY_NOT_FOUND;
    std::vector<uint8> pixels;
    int32 w = 0, h = 0;
    if (!decode(file.get(), &pixels, &w, &h))
        return B_BAD_DATA;
    *rgb = std::move(pixels);
    *width = w;
    *height = h;
    return B_OK;
}
