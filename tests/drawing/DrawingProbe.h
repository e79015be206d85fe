#pragma once
// The probe picture: the same drawing calls on every platform, so two builds' pictures differ
// only where their drawing stacks do.

#include <cairo.h>

namespace drawingprobe
{

constexpr int kWidth = 400;
constexpr int kHeight = 140;

// A new ARGB32 image surface holding the picture; null and one line on the standard error when
// the face or the PNG cannot be read. The caller destroys it.
cairo_surface_t* drawPicture();

// How two pictures of the same size differ: pixels with a channel more than 8 apart, and the
// mean absolute difference over every channel of every pixel.
struct Difference
{
    bool sameSize = false;
    long pixelsAbove8 = 0;
    double meanDifference = 0;
    int largest = 0;
};
Difference compare(cairo_surface_t* a, cairo_surface_t* b);

} // namespace drawingprobe
