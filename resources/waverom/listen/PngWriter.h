#pragma once
// Writes an 8-bit RGB image as a PNG file.

#include <cstdint>
#include <string>
#include <vector>

namespace waverom
{

struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // row-major RGB

    RgbImage(int w, int h, uint8_t grey) : width(w), height(h), pixels(static_cast<size_t>(w * h * 3), grey)
    {
    }
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b);
};

bool writePng(const std::string& path, const RgbImage& image);

} // namespace waverom
