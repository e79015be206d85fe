#pragma once
// Builds view trees from a VSTGUI ui-description XML document. The document names bitmaps (PNG
// files found by file name in the module's resource table), fonts, colours, control tags and one
// or more templates of nested views; createView builds a template's tree. Bitmaps are decoded on
// first use and shared by every view that shows them. A document that is not well-formed XML, or
// has no <vstgui-ui-description> root, fails to parse (the caller logs it); an unknown view class
// or attribute gives one log line and is skipped.

#include "platform/vstgui/BaseObject.h"
#include "platform/vstgui/Font.h"
#include "platform/vstgui/Geometry.h"
#include "platform/vstgui/ResourceTable.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pugi
{
class xml_document;
class xml_node;
} // namespace pugi

namespace VSTGUI
{

class CBitmap;
class CView;

class UIDescription : public CBaseObject
{
public:
    // The document is the resource called fileName in resources.
    explicit UIDescription(ResourceTable resources, std::string fileName = "gui_generated.xml");
    // The document is xml (copied); bitmaps still come from resources.
    UIDescription(std::span<const unsigned char> xml, ResourceTable resources);
    ~UIDescription() override;

    // Reads the document; false when it is missing or malformed (getParseError says why).
    bool parse();
    const std::string& getParseError() const { return m_error; }

    // A new view tree (one reference, the caller's) of the named template; null when there is
    // no such template or its root cannot be built.
    CView* createView(std::string_view templateName);
    std::vector<std::string> getTemplateNames() const;

    // Named resources of the document; null or false when unknown. Bitmaps and fonts stay owned
    // by the description: remember them to keep them beyond its life.
    CBitmap* getBitmap(std::string_view name);
    CFontRef getFont(std::string_view name);
    bool getColor(std::string_view name, CColor& color) const;
    bool getControlTag(std::string_view name, int32_t& tag) const;

    // Deepest nesting of views accepted; deeper views are skipped with a log line.
    static constexpr int kMaxDepth = 64;

private:
    CView* createViewFromNode(const pugi::xml_node& node, int depth);
    CView* instantiate(std::string_view className, const CRect& size);
    bool applyAttribute(CView* view, std::string_view className, std::string_view name,
                        std::string_view value);

    ResourceTable m_resources;
    std::string m_fileName;
    std::vector<unsigned char> m_xml;
    bool m_fromMemory = false;
    std::unique_ptr<pugi::xml_document> m_document;
    std::string m_error;
    std::map<std::string, std::string, std::less<>> m_bitmapPaths;
    std::map<std::string, CBitmap*, std::less<>> m_bitmaps;
    std::map<std::string, CFontDesc*, std::less<>> m_fonts;
    std::map<std::string, CColor, std::less<>> m_colors;
    std::map<std::string, int32_t, std::less<>> m_tags;
    size_t m_viewsCreated = 0;
};

// Parses "#RRGGBB" or "#RRGGBBAA"; false for anything else.
bool parseColorText(std::string_view text, CColor& color);
// Parses "x, y" into a point; false unless both are finite numbers.
bool parsePointText(std::string_view text, CPoint& point);

} // namespace VSTGUI
