// Pictures as PNG files, through libpng (not part of the browser build).
#include <cstdio>
#include <png.h>
#include <vector>

#include "host/render.h"

namespace host {

// The picture must hold width * height pixels. The file is created before encoding starts, so a
// failure can leave an incomplete one behind.
bool writePng(const std::string& path, const Picture& picture, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero, so
    // failures of the calls below are cleaned up here too. The null tests must come first, because
    // png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        *error = "PNG encoding failed for " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            uint32_t p = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            // The cast keeps the low eight bits: 0xFF123456 is stored as 12, 34, 56, and the top
            // byte is dropped.
            row[size_t(x) * 3 + 0] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show up only now.
    if (std::fclose(file) != 0) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool readPng(const std::string& path, Picture* picture, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // This reads just the header, which gives the size to allocate. Until it succeeds the picture
    // is unchanged.
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = "cannot read " + path;
        return false;
    }
    // The bytes B, G, R, A read as 0xAARRGGBB in a little-endian uint32_t, which is the layout of
    // Picture.
    image.format = PNG_FORMAT_BGRA;
    picture->width = int(image.width);
    picture->height = int(image.height);
    picture->pixels.assign(size_t(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        *error = "cannot decode " + path;
        return false;
    }
    // Transparency is discarded, not blended: the colour stays and the pixel becomes opaque.
    for (uint32_t& p : picture->pixels) p |= 0xFF000000u;
    return true;
}

bool writeScreenPng(const std::string& path, std::string* error) {
    Picture picture;
    renderScreen(&picture);
    return writePng(path, picture, error);
}

} // namespace host
