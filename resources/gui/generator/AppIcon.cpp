#include "AppIcon.h"

#include <cmath>

namespace orvo::gui
{

void paintAppIcon(Image& image)
{
    cairo_t* cr = image.cr();
    const double s = image.width() / 256.0; // the design is drawn on a 256-unit square
    cairo_save(cr);
    cairo_scale(cr, s, s);

    // The plate: charcoal, lighter at the top, with a raised edge and room for the shadow.
    const Rect plate{12, 16, 232, 224};
    softShadow(cr, plate, 36, 10, 0.45);
    roundedRect(cr, plate, 36);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, plate.y, 0, plate.y + plate.h);
    cairo_pattern_add_color_stop_rgb(shade, 0, 78 / 255.0, 82 / 255.0, 88 / 255.0);
    cairo_pattern_add_color_stop_rgb(shade, 1, 34 / 255.0, 36 / 255.0, 40 / 255.0);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    bevel(cr, plate, 36, 0.8);

    // The LCD with the name in the display's green.
    const Rect lcd{36, 40, 184, 64};
    recess(cr, lcd, 10, {12, 30, 18});
    drawText(cr, "ORVO", lcd, Face::CondensedBold, 46, kAccent, 1.0, Align::Centre, 4);

    // Three knobs with their pointers at different angles.
    const double angles[] = {-2.2, -0.6, 1.3};
    for (int i = 0; i < 3; ++i)
    {
        const double cx = 70 + 58 * i;
        const double cy = 140;
        discShadow(cr, cx, cy + 3, 17, 26, 0.5);
        gradientDisc(cr, cx, cy, 19, {150, 154, 160}, {60, 63, 68});
        setColor(cr, {236, 238, 240});
        cairo_set_line_width(cr, 4.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx + 5 * std::sin(angles[i]), cy - 5 * std::cos(angles[i]));
        cairo_line_to(cr, cx + 16 * std::sin(angles[i]), cy - 16 * std::cos(angles[i]));
        cairo_stroke(cr);
    }

    // A row of keys: seven white, five black.
    const Rect keys{36, 178, 184, 46};
    const double white = keys.w / 7;
    for (int i = 0; i < 7; ++i)
    {
        roundedRect(cr, {keys.x + i * white + 1, keys.y, white - 2, keys.h}, 3);
        setColor(cr, {238, 238, 232});
        cairo_fill(cr);
    }
    for (int i : {0, 1, 3, 4, 5})
    {
        roundedRect(cr, {keys.x + (i + 1) * white - white * 0.3, keys.y, white * 0.6, keys.h * 0.6}, 2);
        setColor(cr, {22, 22, 24});
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace orvo::gui
