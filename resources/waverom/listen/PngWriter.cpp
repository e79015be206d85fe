/*
 * Fills an RGB pixel buffer and passes it to libpng one row at a time. set silently drops
 * coordinates outside the image, so drawing code may run past cell edges. writePng returns true
 * only if libpng finished and the file then closed cleanly.
 */
#include "PngWriter.h"

#include <cstdio>
#include <png.h>

namespace waverom
{

void RgbImage::set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint8_t* p = &pixels[static_cast<size_t>((y * width + x) * 3)];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

bool writePng(const std::string& path, const RgbImage& image)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // If libpng fails inside this block it longjmps back here with a nonzero result, which skips
    // ok = true but still reaches the cleanup that destroys the structs and closes the file.
    if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y)
            png_write_row(png, &image.pixels[static_cast<size_t>(y * image.width * 3)]);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

} // namespace waverom
