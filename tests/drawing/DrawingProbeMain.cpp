// orvo-drawing-probe OUTPUT.png: draws the probe picture and writes it as a PNG.

#include "DrawingProbe.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: orvo-drawing-probe OUTPUT.png\n");
        // Exit code 2 marks a wrong command line, apart from the 1 returned when drawing or
        // writing fails.
        return 2;
    }
    cairo_surface_t* picture = drawingprobe::drawPicture();
    if (picture == nullptr)
        return 1;
    const cairo_status_t status = cairo_surface_write_to_png(picture, argv[1]);
    // The surface is released before the status is checked, so it is freed on both the success and
    // the failure path.
    cairo_surface_destroy(picture);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "orvo-drawing-probe: cannot write %s: %s\n", argv[1],
                     cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
