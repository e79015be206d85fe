#pragma once
// The generated description flattened into views with window coordinates, and PNG reading.

#include "Layout.h"

#include <cairo.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace orvo::gui::test
{

using Box = Rect; // window and parent coordinates in design units

struct FlatView
{
    pugi::xml_node node;
    std::string viewClass;
    std::string name;
    std::string parent; // custom-view-name of the enclosing element, "" for the template
    Box local;          // in the parent's coordinates
    Box window;         // in window coordinates
    Box parentWindow;   // the parent's window rectangle
    std::string page;   // "play", "source", "common", "edit" or "" (always shown)
};

struct Description
{
    pugi::xml_document document;
    pugi::xml_node templ;
    std::vector<FlatView> views; // depth first, a view before its children
    bool loaded = false;

    const FlatView* find(const std::string& name, const std::string& viewClass) const;
    std::vector<const FlatView*> named(const std::string& name) const;
    std::string bitmapPath(const std::string& bitmap) const; // "" when not listed
    std::string colorOf(const std::string& nameOrLiteral) const;
};

const Description& generatedDescription();

using Png = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
Png readPng(const std::string& path); // null surface pointer when unreadable

std::string guiFile(const std::string& name);
std::vector<unsigned char> fileBytes(const std::string& path);

} // namespace orvo::gui::test
