/*
 * Serialises the editor description into one VSTGUI ui-description XML string, in a fixed order:
 * bitmaps from bitmapSpecs(), then fonts and colours from the layout tables, then a single
 * template built from editorLayout()'s root view. The template's children are written by a
 * recursive walk of the ViewNode tree, so each XML element nests exactly as its ViewNode does.
 * Every coordinate and font size passes through the same four-decimal formatter.
 */
#include "Description.h"

#include "Bitmaps.h"
#include "Layout.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace orvo::gui
{
namespace
{

// Design coordinates print with up to four decimals and no trailing zeros.
std::string coordinate(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string s = text;
    // %.4f rounds to four decimals and the trailing zeros are then cut: 12.5 prints "12.5000" and
    // becomes "12.5"; 3 prints "3.0000", then "3.", then "3". The '.' stops the cut, so 100 keeps
    // its zeros.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative such as -0.00001 prints "-0.0000" and trims to "-0", which is returned as
    // "0".
    return s == "-0" ? "0" : s;
}

std::string pair(double a, double b)
{
    return coordinate(a) + ", " + coordinate(b);
}

// Writes the fixed attributes first and then node.attributes in stored order. An empty name or
// bitmap leaves its attribute out. Children recurse into the new element, so the XML nesting
// follows the ViewNode tree.
void writeView(pugi::xml_node parent, const ViewNode& node)
{
    pugi::xml_node element = parent.append_child("view");
    element.append_attribute("class") = node.viewClass.c_str();
    element.append_attribute("origin") = pair(node.frame.x, node.frame.y).c_str();
    element.append_attribute("size") = pair(node.frame.w, node.frame.h).c_str();
    if (!node.name.empty())
        element.append_attribute("custom-view-name") = node.name.c_str();
    if (!node.bitmap.empty())
        element.append_attribute("bitmap") = node.bitmap.c_str();
    for (const Attribute& attribute : node.attributes)
        element.append_attribute(attribute.key.c_str()) = attribute.value.c_str();
    for (const ViewNode& child : node.children)
        writeView(element, child);
}

} // namespace

std::string describeEditor()
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("vstgui-ui-description");
    root.append_attribute("version") = "1";

    pugi::xml_node bitmaps = root.append_child("bitmaps");
    for (const BitmapSpec& spec : bitmapSpecs())
    {
        pugi::xml_node bitmap = bitmaps.append_child("bitmap");
        bitmap.append_attribute("name") = spec.name.c_str();
        // Bitmaps are listed by name only; each path is the name with ".png" appended.
        bitmap.append_attribute("path") = (spec.name + ".png").c_str();
    }
    pugi::xml_node fonts = root.append_child("fonts");
    for (const FontSpec& spec : layoutFonts())
    {
        pugi::xml_node font = fonts.append_child("font");
        font.append_attribute("name") = spec.name;
        font.append_attribute("font-name") = spec.family;
        font.append_attribute("size") = coordinate(spec.size).c_str();
        // The bold attribute is written only for bold fonts; non-bold fonts carry no bold
        // attribute at all.
        if (spec.bold)
            font.append_attribute("bold") = "true";
    }
    pugi::xml_node colors = root.append_child("colors");
    for (const ColorSpec& spec : layoutColors())
    {
        pugi::xml_node color = colors.append_child("color");
        color.append_attribute("name") = spec.name;
        color.append_attribute("rgba") = spec.rgba;
    }

    // The template takes its class, size and bitmap from the layout's root view, with origin fixed
    // at 0, 0. The root's name and attributes are not written, and its children go through
    // writeView.
    const ViewNode& window = editorLayout().root;
    pugi::xml_node templ = root.append_child("templates").append_child("template");
    templ.append_attribute("name") = "Orvo";
    templ.append_attribute("class") = window.viewClass.c_str();
    templ.append_attribute("origin") = "0, 0";
    templ.append_attribute("size") = pair(window.frame.w, window.frame.h).c_str();
    templ.append_attribute("minSize") = "1280, 720";
    templ.append_attribute("maxSize") = "2560, 1440";
    templ.append_attribute("bitmap") = window.bitmap.c_str();
    for (const ViewNode& child : window.children)
        writeView(templ, child);

    std::ostringstream out;
    // Saved with a two-space indent and UTF-8 encoding, declaration included.
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

} // namespace orvo::gui
