/*
 * Loads the generated GUI description XML once and finds its "Orvo" template. It then flattens the
 * template's nested view elements into one depth-first list, in which each view carries its
 * rectangle relative to its parent and in window coordinates, plus the page it belongs to. Lookups
 * by name, bitmap path and color name read that list or the XML document kept alongside it. Small
 * helpers build paths under ORVO_GUI_DIR, read PNG files into cairo surfaces and read whole files
 * as bytes.
 */
#include "GuiFiles.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace orvo::gui::test
{
namespace
{

// Reads "x, y" from origin and "w, h" from size, so origin="10, 20" gives x=10 and y=20. A missing
// attribute yields an empty string, sscanf assigns nothing, and those fields keep the values Box's
// default construction gave them.
Box parseBox(pugi::xml_node node)
{
    Box box;
    std::sscanf(node.attribute("origin").value(), "%lf, %lf", &box.x, &box.y);
    std::sscanf(node.attribute("size").value(), "%lf, %lf", &box.w, &box.h);
    return box;
}

// Pushes each view before recursing into it, so a parent always precedes its descendants. The
// window rectangle adds the local origin to the parent's window origin and keeps the size: a
// parent at window (100, 50) with a child at local (10, 20) puts the child at (110, 70).
void flatten(Description& d, pugi::xml_node element, const std::string& parentName, const Box& parentWindow,
             const std::string& page)
{
    for (pugi::xml_node child : element.children("view"))
    {
        FlatView view;
        view.node = child;
        view.viewClass = child.attribute("class").value();
        view.name = child.attribute("custom-view-name").value();
        view.parent = parentName;
        view.local = parseBox(child);
        view.window = {parentWindow.x + view.local.x, parentWindow.y + view.local.y, view.local.w,
                       view.local.h};
        view.parentWindow = parentWindow;
        view.page = page;
        // These four names start a page, and every view beneath them inherits it through the
        // recursion below; other views keep the page they were given.
        if (view.name == "mode_play")
            view.page = "play";
        else if (view.name == "mode_edit")
            view.page = "edit";
        else if (view.name == "edit_source")
            view.page = "source";
        else if (view.name == "edit_common")
            view.page = "common";
        d.views.push_back(view);
        flatten(d, child, view.name, view.window, view.page);
    }
}

} // namespace

std::string guiFile(const std::string& name)
{
    return std::string(ORVO_GUI_DIR) + "/" + name;
}

const Description& generatedDescription()
{
    // Built once on the first call and never deleted, so the returned reference stays valid for
    // the rest of the program; a function-local static is initialised only once, even with
    // concurrent callers.
    static const Description* description = []
    {
        auto* d = new Description;
        // If the file fails to load or has no "Orvo" template, loaded stays false and views stays
        // empty, but callers still receive the description.
        if (d->document.load_file(guiFile("gui_generated.xml").c_str()))
        {
            d->templ = d->document.child("vstgui-ui-description")
                           .child("templates")
                           .find_child_by_attribute("template", "name", "Orvo");
            d->loaded = static_cast<bool>(d->templ);
            if (d->loaded)
                flatten(*d, d->templ, "", {0, 0, 2560, 1440}, "");
        }
        return d;
    }();
    return *description;
}

// Returns the first match in depth-first order, or nullptr when no view has both the name and the
// class.
const FlatView* Description::find(const std::string& name, const std::string& viewClass) const
{
    for (const FlatView& view : views)
    {
        if (view.name == name && view.viewClass == viewClass)
            return &view;
    }
    return nullptr;
}

// Collects every view with the name in depth-first order; the pointers stay valid only as long as
// views is not changed.
std::vector<const FlatView*> Description::named(const std::string& name) const
{
    std::vector<const FlatView*> found;
    for (const FlatView& view : views)
    {
        if (view.name == name)
            found.push_back(&view);
    }
    return found;
}

std::string Description::bitmapPath(const std::string& bitmap) const
{
    const pugi::xml_node node = document.child("vstgui-ui-description")
                                    .child("bitmaps")
                                    .find_child_by_attribute("bitmap", "name", bitmap.c_str());
    return node ? node.attribute("path").value() : "";
}

// When no named color matches, the input is returned unchanged, so a literal rgba string passes
// straight through.
std::string Description::colorOf(const std::string& nameOrLiteral) const
{
    const pugi::xml_node node = document.child("vstgui-ui-description")
                                    .child("colors")
                                    .find_child_by_attribute("color", "name", nameOrLiteral.c_str());
    return node ? node.attribute("rgba").value() : nameOrLiteral;
}

// On a failed read, the error surface is destroyed here, and a Png holding null is returned, whose
// deleter a unique_ptr never calls.
Png readPng(const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return Png(nullptr, cairo_surface_destroy);
    }
    return Png(surface, cairo_surface_destroy);
}

// A file that cannot be opened yields an empty vector.
std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace orvo::gui::test
