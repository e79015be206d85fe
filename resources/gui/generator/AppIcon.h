#pragma once
// The program's icon for the desktop: a small front panel of the instrument (the green LCD with
// the name, three knobs, a row of keys) on a rounded charcoal plate, drawn at any square size.

#include "Painter.h"

namespace orvo::gui
{

// Paints the icon over the whole (square) image.
void paintAppIcon(Image& image);

// The sizes the desktop's icon theme gets (hicolor/<size>x<size>/apps/orvo.png).
inline constexpr int kAppIconSizes[] = {48, 128, 256};

} // namespace orvo::gui
