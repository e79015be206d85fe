// The generated bitmaps: pixel sizes and strip layouts, the LCD font drawn dot for dot, the
// browser list's legibility, captions that fit, a generator that repeats itself byte for byte,
// and the embedded table carrying exactly these files.

#include "GuiFiles.h"
#include "GuiResources.h"
#include "LcdFont.h"
#include "Painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace orvo::gui::test
{
namespace
{

// Tests that walk the parsed views, template or fonts assert the description's loaded flag before
// using it.
const Description& gui()
{
    return generatedDescription();
}

struct BitmapSize
{
    std::string name;
    int width, height;
};

TEST(GuiBitmaps, HaveTheirPixelSizesAndStripLayouts)
{
    // A two-state button strip is twice the height of one image, so 87 gives 174 and 74 gives 148;
    // the 150 px knob filmstrips stack 63 frames, since 63 × 150 = 9450.
    const std::vector<BitmapSize> sizes = {
        {"background", 2560, 1440},
        {"bake_mode_play", 2063, 517},
        {"bake_mode_edit", 2063, 517},
        {"bake_edit_source", 1665, 517},
        {"bake_edit_common", 1537, 517},
        {"knobvalue_knobvalue_knobshadow_Top", 150, 9450},
        {"knobvalue_knobvalue_knobshadow_Bottom", 150, 9450},
        {"button_button_button_pressed_215x87", 215, 174},
        {"button_button_green_button_green_pressed_215x87", 215, 174},
        {"button_button_red_button_red_pressed_215x87", 215, 174},
        {"button_button_button_pressed_297x87", 297, 174},
        {"button_button_green_button_green_pressed_297x87", 297, 174},
        {"button_button_button_pressed_190x87", 190, 174},
        {"button_button_button_pressed_105x87", 105, 174},
        {"button_button_button_pressed_74x74", 74, 148},
        {"optionmenu_box_390x55", 390, 55},
        {"optionmenu_box_168,5x73,4", 169, 73},
        {"optionmenu_box_193,01x55", 193, 55},
        {"optionmenu_box_237,5x55", 238, 55},
        {"optionmenu_box_224,8x55", 225, 55},
        {"display_light", 847, 336},
        {"display_panelshadow", 668, 170},
        {"btn_donate_SM", 195, 60},
        {"sourcemixthrottle", 74, 74},
        {"resize", 122, 100},
    };
    for (const BitmapSize& size : sizes)
    {
        SCOPED_TRACE(size.name);
        // The description must register each bitmap under its own name, with a path of that name
        // plus .png, before the file is opened.
        ASSERT_EQ(gui().bitmapPath(size.name), size.name + ".png");
        const Png png = readPng(guiFile(size.name + ".png"));
        // A null surface means the PNG could not be read; an ASSERT leaves the whole test, so the
        // names after it go unchecked.
        ASSERT_NE(png.get(), nullptr);
        EXPECT_EQ(cairo_image_surface_get_width(png.get()), size.width);
        EXPECT_EQ(cairo_image_surface_get_height(png.get()), size.height);
    }
}

// Alpha (0..1) of a pixel.
double alphaAt(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stride bytes apart and pixels 4 bytes wide, and byte 3 of the pixel is read as
    // alpha, so a result of 0 is transparent and 1 is opaque; x and y must lie inside the surface.
    return data[y * cairo_image_surface_get_stride(surface) + x * 4 + 3] / 255.0;
}

TEST(GuiBitmaps, DrawGlyphKOfTheFontAsCharacterK)
{
    // The character map in the order of the glyph views: A-Z, a-z, 0-9, then these codes.
    std::vector<unsigned char> charMap;
    // The k-th glyph view of fontExport is checked against charMap[k], so this order must match
    // the order of those views.
    for (int c = 'A'; c <= 'Z'; ++c)
        charMap.push_back(static_cast<unsigned char>(c));
    for (int c = 'a'; c <= 'z'; ++c)
        charMap.push_back(static_cast<unsigned char>(c));
    for (int c = '0'; c <= '9'; ++c)
        charMap.push_back(static_cast<unsigned char>(c));
    for (int c : {0x21, 0x22, 0x24, 0x25, 0x26, 0x2F, 0x28, 0x29, 0x3D, 0x3F, 0x2E, 0x2C, 0x3B, 0x3A, 0x7B,
                  0x7D, 0x5C, 0x2D, 0x2B, 0x3C, 0x3E, 0x7C, 0x5B, 0x5D, 0x27, 0xB4, 0x20, 0x7E, 0x2A})
        charMap.push_back(static_cast<unsigned char>(c));
    // 26 capitals, 26 small letters, 10 digits and 29 further codes make 91, the number of glyph
    // views fontExport holds.
    ASSERT_EQ(charMap.size(), 91u);

    ASSERT_TRUE(gui().loaded);
    const FlatView* font = gui().find("fontExport", "CViewContainer");
    ASSERT_NE(font, nullptr);
    std::size_t k = 0;
    std::vector<std::string> patterns;
    for (pugi::xml_node glyphView : font->node.children("view"))
    {
        ASSERT_LT(k, charMap.size());
        const unsigned char code = charMap[k];
        SCOPED_TRACE("glyph " + std::to_string(k) + ", character code " + std::to_string(code));
        const LcdGlyph* expected = nullptr;
        // The scan keeps the last glyph whose code matches, so a code listed twice in the font
        // resolves to its later entry; null means the font lacks the character.
        for (const LcdGlyph& glyph : lcdFont())
            expected = glyph.code == code ? &glyph : expected;
        ASSERT_NE(expected, nullptr);
        // The view's bitmap attribute holds a bitmap name, and the description maps that name to
        // the file that is read.
        const Png png = readPng(guiFile(gui().bitmapPath(glyphView.attribute("bitmap").value())));
        ASSERT_NE(png.get(), nullptr);
        ASSERT_EQ(cairo_image_surface_get_width(png.get()), 38);
        ASSERT_EQ(cairo_image_surface_get_height(png.get()), 64);
        // Dot centres of a 5 x 8 matrix on a 7 x 7.5 pixel pitch, centred in the cell; between
        // dots the glass shows through.
        std::string seen;
        for (int row = 0; row < kGlyphRows; ++row)
        {
            for (int column = 0; column < kGlyphColumns; ++column)
            {
                // The 2 and 3 are the cell's left and top offsets, and +3 reaches a dot's centre;
                // for the last dot, column 4 and row 7, x = 2 + 28 + 3 = 33 and y = 3 + 52 + 3 =
                // 58, inside the 38 × 64 cell.
                const int x = 2 + 7 * column + 3, y = 3 + static_cast<int>(7.5 * row) + 3;
                const double a = alphaAt(png.get(), x, y);
                const bool lit = glyphDot(*expected, column, row);
                // An alpha between 0.3 and 0.6 fails either way, so every dot must be clearly lit
                // or clearly dark.
                EXPECT_TRUE(lit ? a > 0.6 : a < 0.3) << "dot " << column << "," << row << " alpha " << a;
                // Each dot adds one character, row by row, and only an alpha above 0.6 counts as
                // lit.
                seen += a > 0.6 ? '#' : '.';
            }
        }
        // x = 8 lies between the centre of column 0 at 5 and the centre of column 1 at 12, on the
        // first dot row.
        const double gap = alphaAt(png.get(), 2 + 6, 3 + 3);
        EXPECT_LT(gap, 0.05) << "dots must stand apart";
        patterns.push_back(seen);
        ++k;
    }
    // This catches a container with fewer glyph views than the map; a container with more would
    // already have tripped the ASSERT_LT inside the loop.
    EXPECT_EQ(k, charMap.size());
    // Every character looks different from every other one.
    for (std::size_t i = 0; i < patterns.size(); ++i)
        for (std::size_t j = i + 1; j < patterns.size(); ++j)
            EXPECT_NE(patterns[i], patterns[j]) << "glyphs " << i << " and " << j;
}

double linear(double channel)
{
    const double c = channel / 255.0;
    // Converts a 0..255 sRGB channel to linear light: the straight segment below 0.04045, the 2.4
    // power curve above it.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b)
{
    // Relative luminance with the sRGB/Rec. 709 weights, 0 for black and 1 for white.
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrast(double a, double b)
{
    // The ratio runs from 1:1 for equal luminances to 21:1 for white on black, since 1.05 / 0.05 =
    // 21; the added 0.05 also keeps a luminance of 0 from dividing by zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(GuiBitmaps, LetBothSingleLabelColoursReadOnTheListPlate)
{
    ASSERT_TRUE(gui().loaded);
    const Png panel = readPng(guiFile("bake_mode_play.png"));
    ASSERT_NE(panel.get(), nullptr);
    const unsigned char* data = cairo_image_surface_get_data(panel.get());
    const int stride = cairo_image_surface_get_stride(panel.get());
    // 100 is above any reachable ratio, so the first label sets both minima; if no label matches,
    // both stay at 100 and the checks pass.
    double worstCurrent = 100, worstNormal = 100;
    for (const FlatView& view : gui().views)
    {
        // Only the labels of mode_play whose names begin with single are measured, the list of
        // singles.
        if (view.parent != "mode_play" || view.name.rfind("single", 0) != 0 || view.viewClass != "CTextLabel")
            continue;
        // The mean colour behind the label's text line.
        double r = 0, g = 0, b = 0, n = 0;
        // The label's local box is read as pixel coordinates of the panel bitmap, inset 8 px at
        // the top and bottom and 6 px at the sides.
        for (int y = static_cast<int>(view.local.y + 8); y < static_cast<int>(view.local.bottom() - 8); ++y)
        {
            for (int x = static_cast<int>(view.local.x + 6); x < static_cast<int>(view.local.right() - 6);
                 ++x)
            {
                // In memory cairo's ARGB32 pixel reads B, G, R, A on a little-endian host, which
                // is why blue is taken first.
                const unsigned char* p = data + y * stride + x * 4;
                b += p[0];
                g += p[1];
                r += p[2];
                ++n;
            }
        }
        const double plate = luminance(r / n, g / n, b / n);
        // #00FF56 is the colour of the current single and black, with luminance 0, the colour of
        // the others; each must reach 3:1 against the darkest or lightest plate found.
        worstCurrent = std::min(worstCurrent, contrast(plate, luminance(0x00, 0xFF, 0x56)));
        worstNormal = std::min(worstNormal, contrast(plate, 0.0));
    }
    std::printf("list plate contrast: current #00FF56 %.2f:1, other singles black %.2f:1\n", worstCurrent,
                worstNormal);
    EXPECT_GE(worstCurrent, 3.0);
    EXPECT_GE(worstNormal, 3.0);
}

TEST(GuiBitmaps, FitEveryPrintedCaptionIntoItsLabel)
{
    ASSERT_TRUE(gui().loaded);
    const pugi::xml_node fonts = gui().document.child("vstgui-ui-description").child("fonts");
    // The small image only supplies the cairo context that textWidth measures with.
    Image scratch(4, 4);
    for (const FlatView& view : gui().views)
    {
        const std::string title = view.node.attribute("title").value();
        if (view.viewClass != "CTextLabel" || title.empty())
            continue;
        const pugi::xml_node font =
            fonts.find_child_by_attribute("font", "name", view.node.attribute("font").value());
        ASSERT_TRUE(font) << view.name;
        const std::string family = font.attribute("font-name").value();
        const bool bold = font.attribute("bold").as_bool();
        // A DejaVu Sans Condensed family picks the condensed face by its bold flag, DejaVu Sans
        // Mono ignores the flag, and every other family falls back to Sans or SansBold.
        const Face face = family == "DejaVu Sans Condensed" ? (bold ? Face::CondensedBold : Face::Condensed)
                          : family == "DejaVu Sans Mono"    ? Face::Mono
                          : bold                            ? Face::SansBold
                                                            : Face::Sans;
        const double width = textWidth(scratch.cr(), title, face, font.attribute("size").as_double());
        EXPECT_GT(width, 0) << title;
        // The caption needs 8 px of room beyond its measured width, so a caption 120 wide needs a
        // label at least 128 wide.
        EXPECT_LE(width + 8, view.local.w) << view.name << " \"" << title << "\" is " << width << " wide";
        // The font size must also fit within the label's height.
        EXPECT_LE(font.attribute("size").as_double(), view.local.h) << view.name;
    }
}

TEST(GuiBitmaps, ComeOutTheSameOnEveryRun)
{
    namespace fs = std::filesystem;
    // The process id in the directory name keeps test processes running at the same time out of
    // each other's files.
    const fs::path base = fs::temp_directory_path() / ("orvo-gui-" + std::to_string(::getpid()));
    std::vector<fs::path> runs = {base / "a", base / "b"};
    for (const fs::path& run : runs)
    {
        fs::create_directories(run);
        // The generator path and the output directory are quoted so that paths with spaces reach
        // it whole through the shell.
        const std::string command = std::string("\"") + ORVO_GUI_GENERATOR + "\" \"" + run.string() + "\"";
        // The generator runs once into each directory; std::system returns 0 only when the command
        // succeeds.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::size_t files = 0;
    // The listing of the first run drives the comparison, and every file must match its namesake
    // in the second run and in the build's GUI folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(runs[0]))
    {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::vector<unsigned char> first = fileBytes(entry.path().string());
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, fileBytes((runs[1] / name).string()));
        EXPECT_EQ(first, fileBytes(guiFile(name))) << "the build's copy differs";
        ++files;
    }
    // That is the 25 bitmaps of the size test, the 91 glyph bitmaps and one further file.
    EXPECT_EQ(files, 25u + 91u + 1u);
    fs::remove_all(base);
}

TEST(GuiBitmaps, AreEmbeddedByFileNameWithTheDescription)
{
    const VSTGUI::ResourceTable table = orvoGuiResources();
    // The embedded table holds the same 117 entries as one generator run writes.
    EXPECT_EQ(table.size(), 25u + 91u + 1u);
    for (const VSTGUI::EmbeddedResource& entry : table)
    {
        SCOPED_TRACE(entry.name);
        const std::vector<unsigned char> file = fileBytes(guiFile(entry.name));
        ASSERT_EQ(entry.size, file.size());
        // The sizes were asserted equal first, so reading file.size() bytes from entry.data stays
        // within the entry.
        EXPECT_TRUE(std::equal(file.begin(), file.end(), entry.data));
    }
    const auto description = VSTGUI::findResource(table, "gui_generated.xml");
    ASSERT_FALSE(description.empty());
    pugi::xml_document parsed;
    // The embedded description must parse as XML on its own bytes.
    EXPECT_TRUE(parsed.load_buffer(description.data(), description.size()));
    EXPECT_FALSE(VSTGUI::findResource(table, "background.png").empty());
}

} // namespace
} // namespace orvo::gui::test
