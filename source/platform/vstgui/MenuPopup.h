#pragma once
// The open popup of an option menu, drawn by the frame above all views in window pixels (it keeps
// a readable size at every zoom). One column per open menu level; hovering or clicking an entry
// with a submenu opens the submenu beside it; columns taller than the window scroll with the
// wheel, the arrow rows or the keys. A click outside every column or Escape closes it without a
// pick.

#include "platform/vstgui/Font.h"
#include "platform/vstgui/Geometry.h"
#include "platform/vstgui/Keys.h"

#include <vector>

namespace VSTGUI
{

class CDrawContext;
class COptionMenu;

class MenuPopup
{
public:
    MenuPopup(COptionMenu* menu, const CRect& anchor, const CRect& window);

    void draw(CDrawContext& context) const;
    // The window area the popup covers (for redrawing).
    CRect getBounds() const;

    void onMouseDown(const CPoint& where);
    void onMouseMoved(const CPoint& where);
    void onMouseUp(const CPoint& where);
    void onWheel(const CPoint& where, float distance);
    void onKeyDown(const VstKeyCode& key);

    bool isClosed() const { return m_closed; }
    // The menu and index picked; null and -1 when closed without a pick.
    COptionMenu* getPickedMenu() const { return m_pickedMenu; }
    int32_t getPickedIndex() const { return m_pickedIndex; }

    static constexpr double kItemHeight = 22;
    static constexpr double kPadding = 4;

private:
    struct Column
    {
        COptionMenu* menu;
        CRect rect;
        int32_t firstVisible = 0;
        int32_t hover = -1;
        bool scrolls = false;
    };
    struct Hit
    {
        int32_t column = -1;
        int32_t item = -1; // entry index, or -1
        int32_t arrow = 0; // -1 the scroll-up row, +1 the scroll-down row
    };

    void openColumn(COptionMenu* menu, const CRect& besideRect, bool asRoot);
    Hit hitTest(const CPoint& where) const;
    int32_t visibleRows(const Column& column) const;
    CRect itemRect(const Column& column, int32_t item) const;
    void scroll(Column& column, int32_t rows);
    void activate(int32_t column, int32_t item, bool openOnly);
    void close(COptionMenu* picked, int32_t index);
    void moveHover(int32_t step);

    std::vector<Column> m_columns;
    CRect m_window;
    CFontDesc m_font{"DejaVu Sans", 13};
    CFontDesc m_titleFont{"DejaVu Sans", 13, kBoldFace};
    bool m_closed = false;
    bool m_moved = false;
    CPoint m_openPoint;
    COptionMenu* m_pickedMenu = nullptr;
    int32_t m_pickedIndex = -1;
};

} // namespace VSTGUI
