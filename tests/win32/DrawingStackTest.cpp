// The cross-built drawing stack (pixman, cairo, libpng, FreeType) draws the probe picture as the
// Linux build's stack does: the picture is compared with the one orvo-drawing-probe wrote on
// Linux, and written beside it for a person to look at.

#include "DrawingProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <windows.h>

namespace
{

// A file in the test program's folder, where the build puts the reference picture.
std::string besideTestProgram(const char* name)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string self(path, length);
    return self.substr(0, self.find_last_of("\\/") + 1) + name;
}

#ifdef _WIN64
constexpr const char* kPicture = "drawing-win64.png";
#else
constexpr const char* kPicture = "drawing-win32.png";
#endif

TEST(WindowsDrawingStack, DrawsTheProbePictureAsLinuxDoes)
{
    cairo_surface_t* picture = drawingprobe::drawPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(cairo_surface_write_to_png(picture, besideTestProgram(kPicture).c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_t* reference =
        cairo_image_surface_create_from_png(besideTestProgram("drawing-linux.png").c_str());
    ASSERT_EQ(cairo_surface_status(reference), CAIRO_STATUS_SUCCESS);

    const drawingprobe::Difference difference = drawingprobe::compare(picture, reference);
    std::printf("%s against drawing-linux.png: %ld pixels with a channel more than 8 apart, "
                "mean channel difference %.4f, largest %d\n",
                kPicture, difference.pixelsAbove8, difference.meanDifference, difference.largest);
    EXPECT_TRUE(difference.sameSize);
    EXPECT_EQ(difference.pixelsAbove8, 0);
    EXPECT_LT(difference.meanDifference, 0.05);
    cairo_surface_destroy(reference);
    cairo_surface_destroy(picture);
}

} // namespace
