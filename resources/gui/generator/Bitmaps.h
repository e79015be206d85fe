#pragma once
// Every bitmap of the description: its name (the PNG file is the name plus ".png"), pixel size and
// the function that paints it.

#include "Painter.h"

#include <functional>
#include <string>
#include <vector>

namespace orvo::gui
{

struct BitmapSpec
{
    std::string name;
    int width;
    int height;
    std::function<void(Image&)> paint;
};

const std::vector<BitmapSpec>& bitmapSpecs();

} // namespace orvo::gui
