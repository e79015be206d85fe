/*
 * Shows a popup menu inside the editor window as a stack of columns: the root plus one per open
 * submenu. openColumn sizes and places each column, and hitTest maps a point to a column, an entry
 * or a scroll arrow. The mouse and key handlers move the hover, scroll, and open submenus through
 * activate. close records the picked menu and index and sets m_closed. Columns after the one
 * activate acts on are dropped first, and draw paints the columns in order, so submenus lie on
 * top.
 */
#include "platform/vstgui/MenuPopup.h"

#include "platform/vstgui/DrawContext.h"
#include "platform/vstgui/GraphicsPath.h"
#include "platform/vstgui/OptionMenu.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{
namespace
{
constexpr CColor kMenuBack{250, 250, 250, 255};
constexpr CColor kMenuBorder{120, 120, 120, 255};
constexpr CColor kMenuText{20, 20, 20, 255};
constexpr CColor kMenuTitle{110, 110, 110, 255};
constexpr CColor kMenuHover{0, 120, 215, 255};
constexpr CColor kMenuHoverText{255, 255, 255, 255};
constexpr double kCheckWidth = 20;
constexpr double kArrowWidth = 20;
} // namespace

// The anchor centre is the reference point onMouseMoved uses to tell a drag from a plain click.
MenuPopup::MenuPopup(COptionMenu* menu, const CRect& anchor, const CRect& window)
    : m_window(window), m_openPoint(anchor.getCenter())
{
    openColumn(menu, anchor, true);
}

void MenuPopup::openColumn(COptionMenu* menu, const CRect& beside, bool asRoot)
{
    // The width is the widest title (at least 60) plus the check and arrow columns and padding.
    // The root is at least as wide as its anchor, and no column is wider than the window.
    double width = 60;
    for (const CMenuItem* item : menu->getItems())
        width = std::max(width, measureStringWidth(item->isTitle() ? m_titleFont : m_font, item->getTitle()));
    width += kCheckWidth + kArrowWidth + 2 * kPadding;
    if (asRoot)
        width = std::max(width, beside.getWidth());
    width = std::min(width, m_window.getWidth());
    // A column taller than the window is cut to the window height and scrolls.
    const double fullHeight = menu->getNbEntries() * kItemHeight + 2 * kPadding;
    const double height = std::min(fullHeight, m_window.getHeight());

    Column column{menu, {}};
    column.scrolls = fullHeight > m_window.getHeight();
    // The root opens below the anchor, lined up with its left edge. A submenu overlaps its parent
    // row by 2 pixels and is raised by the padding, so its first entry lines up with that row.
    double x = asRoot ? beside.left : beside.right - 2;
    double y = asRoot ? beside.bottom : beside.top - kPadding;
    if (!asRoot && x + width > m_window.right)
        x = beside.left - width + 2; // no room on the right: open to the left
    // The root flips above the anchor only when it fits there entirely; otherwise the clamp below
    // pushes it up.
    if (asRoot && y + height > m_window.bottom && beside.top - height >= m_window.top)
        y = beside.top - height; // no room below: open above the menu
    // The max keeps the clamp's lower bound no higher than its upper bound when the column fills
    // the window.
    x = std::clamp(x, m_window.left, std::max(m_window.left, m_window.right - width));
    y = std::clamp(y, m_window.top, std::max(m_window.top, m_window.bottom - height));
    column.rect = {x, y, x + width, y + height};
    // Start scrolled so that the current entry is visible.
    if (column.scrolls)
    {
        const int32_t current = menu->getCurrentIndex();
        const int32_t rows = visibleRows(column);
        // The current entry is centred. With current 25 and 10 rows, the first visible row is 20,
        // capped so the last page stays full. Entries within the first page leave the column at
        // the top.
        if (current >= rows)
            column.firstVisible = std::min(current - rows / 2, menu->getNbEntries() - rows);
    }
    m_columns.push_back(column);
}

int32_t MenuPopup::visibleRows(const Column& column) const
{
    // Two rows go to the scroll arrows, and at least one entry row always remains.
    double usable = column.rect.getHeight() - 2 * kPadding;
    if (column.scrolls)
        usable -= 2 * kItemHeight; // the two arrow rows
    return std::max<int32_t>(1, static_cast<int32_t>(usable / kItemHeight));
}

CRect MenuPopup::itemRect(const Column& column, int32_t item) const
{
    // Rows are counted from firstVisible, below the up arrow row when the column scrolls.
    const double top = column.rect.top + kPadding + (column.scrolls ? kItemHeight : 0) +
                       (item - column.firstVisible) * kItemHeight;
    // The 1 pixel inset keeps the hover fill off the border.
    return {column.rect.left + 1, top, column.rect.right - 1, top + kItemHeight};
}

CRect MenuPopup::getBounds() const
{
    CRect bounds;
    for (const Column& column : m_columns)
        bounds.unite(column.rect);
    // Room for the shadow.
    return bounds.extend(4, 4).makeIntegral();
}

MenuPopup::Hit MenuPopup::hitTest(const CPoint& where) const
{
    // The search runs from the last column back, so a submenu lying over its parent wins the hit.
    for (int32_t c = static_cast<int32_t>(m_columns.size()) - 1; c >= 0; --c)
    {
        const Column& column = m_columns[static_cast<size_t>(c)];
        if (!column.rect.pointInside(where))
            continue;
        Hit hit{c};
        if (column.scrolls)
        {
            // In a scrolling column the top and bottom rows are arrows: -1 scrolls up, 1 scrolls
            // down.
            if (where.y < column.rect.top + kPadding + kItemHeight)
                return hit.arrow = -1, hit;
            if (where.y >= column.rect.bottom - kPadding - kItemHeight)
                return hit.arrow = 1, hit;
        }
        const int32_t rows = visibleRows(column);
        // Only visible rows can be hit, and never past the entry count.
        for (int32_t i = column.firstVisible;
             i < std::min(column.firstVisible + rows, column.menu->getNbEntries()); ++i)
        {
            if (itemRect(column, i).pointInside(where))
            {
                hit.item = i;
                break;
            }
        }
        return hit;
    }
    return {};
}

void MenuPopup::scroll(Column& column, int32_t rows)
{
    // The last start row leaves a full final page. Fewer entries than rows give 0.
    const int32_t last = std::max(0, column.menu->getNbEntries() - visibleRows(column));
    column.firstVisible = std::clamp(column.firstVisible + rows, 0, last);
}

void MenuPopup::close(COptionMenu* picked, int32_t index)
{
    m_closed = true;
    m_pickedMenu = picked;
    // A dismissal without a pick records index -1.
    m_pickedIndex = picked != nullptr ? index : -1;
}

void MenuPopup::activate(int32_t columnIndex, int32_t item, bool openOnly)
{
    // Dropping the deeper columns first means opening or hovering an entry closes submenus opened
    // from other entries.
    m_columns.resize(static_cast<size_t>(columnIndex) + 1);
    Column& column = m_columns.back();
    column.hover = item;
    CMenuItem* entry = column.menu->getEntry(item);
    if (entry == nullptr)
        return;
    if (COptionMenu* submenu = entry->getSubmenu())
    {
        // An empty submenu opens no column, but the deeper columns are still gone.
        if (submenu->getNbEntries() > 0)
            openColumn(submenu, itemRect(column, item), false);
        return;
    }
    // Hover and the right arrow pass openOnly, so they only open submenus. A click or Return picks
    // a selectable entry.
    if (!openOnly && entry->isSelectable())
        close(column.menu, item);
}

void MenuPopup::onMouseDown(const CPoint& where)
{
    const Hit hit = hitTest(where);
    // A click outside every column dismisses the menu.
    if (hit.column < 0)
        return close(nullptr, -1);
    Column& column = m_columns[static_cast<size_t>(hit.column)];
    if (hit.arrow != 0)
        return scroll(column, hit.arrow * std::max(1, visibleRows(column) - 1));
    if (hit.item >= 0)
        activate(hit.column, hit.item, false);
}

void MenuPopup::onMouseMoved(const CPoint& where)
{
    // A move of more than 3 pixels (x plus y distance) from the anchor centre marks a drag, and
    // the flag stays set.
    if (std::abs(where.x - m_openPoint.x) + std::abs(where.y - m_openPoint.y) > 3)
        m_moved = true;
    const Hit hit = hitTest(where);
    if (hit.column < 0)
        return;
    Column& column = m_columns[static_cast<size_t>(hit.column)];
    if (hit.arrow != 0)
        return scroll(column, hit.arrow);
    // activate runs when the hovered entry changes, or when the pointer is in any column but the
    // last, which trims the deeper columns.
    if (hit.item >= 0 &&
        (column.hover != hit.item || static_cast<size_t>(hit.column) + 1 != m_columns.size()))
        activate(hit.column, hit.item, true);
}

void MenuPopup::onMouseUp(const CPoint& where)
{
    // Press on the menu, drag onto an entry, release: picks it.
    if (!m_moved)
        return;
    const Hit hit = hitTest(where);
    if (hit.column >= 0 && hit.item >= 0 && hit.arrow == 0)
    {
        const Column& column = m_columns[static_cast<size_t>(hit.column)];
        const CMenuItem* entry = column.menu->getEntry(hit.item);
        if (entry != nullptr && entry->isSelectable())
            close(column.menu, hit.item);
    }
}

void MenuPopup::onWheel(const CPoint& where, float distance)
{
    const Hit hit = hitTest(where);
    // A positive wheel distance scrolls up three rows, and a zero or negative one scrolls down
    // three.
    if (hit.column >= 0)
        scroll(m_columns[static_cast<size_t>(hit.column)], distance > 0 ? -3 : 3);
}

void MenuPopup::moveHover(int32_t step)
{
    Column& column = m_columns.back();
    const int32_t count = column.menu->getNbEntries();
    int32_t index = column.hover;
    // The hover steps with wrap-around, skipping entries that are neither selectable nor submenus:
    // with 5 entries, hover 4 and step 1 give 0. No hover starts at the first or last entry. The
    // loop tries at most count entries.
    for (int32_t tries = 0; tries < count; ++tries)
    {
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        const CMenuItem* entry = column.menu->getEntry(index);
        if (entry->isSelectable() || entry->getSubmenu() != nullptr)
            break;
    }
    column.hover = index;
    const int32_t rows = visibleRows(column);
    // The column scrolls just enough to show the new hover.
    if (index < column.firstVisible)
        column.firstVisible = index;
    else if (index >= column.firstVisible + rows)
        column.firstVisible = index - rows + 1;
}

void MenuPopup::onKeyDown(const VstKeyCode& key)
{
    const int32_t last = static_cast<int32_t>(m_columns.size()) - 1;
    switch (key.virt)
    {
    case VKEY_ESCAPE:
        return close(nullptr, -1);
    case VKEY_UP:
        return moveHover(-1);
    case VKEY_DOWN:
        return moveHover(1);
    case VKEY_LEFT:
        // Left closes the deepest submenu but never the root.
        if (last > 0)
            m_columns.pop_back();
        return;
    case VKEY_RIGHT:
        if (m_columns.back().hover >= 0)
        {
            // When a submenu opened, it is now the last column, so moveHover acts on it.
            activate(last, m_columns.back().hover, true);
            if (static_cast<int32_t>(m_columns.size()) > last + 1)
                moveHover(1);
        }
        return;
    case VKEY_RETURN:
    case VKEY_ENTER:
        // Return picks the hovered entry, or opens its submenu.
        if (m_columns.back().hover >= 0)
            activate(last, m_columns.back().hover, false);
        return;
    default:
        return;
    }
}

void MenuPopup::draw(CDrawContext& context) const
{
    for (const Column& column : m_columns)
    {
        // Saving and restoring around each column keeps its clip and colours from reaching the
        // next one.
        context.saveGlobalState();
        CRect shadow = column.rect;
        shadow.offset(2, 2);
        context.setFillColor({0, 0, 0, 50});
        context.drawRect(shadow, kDrawFilled);
        context.setFillColor(kMenuBack);
        context.drawRect(column.rect, kDrawFilled);
        context.setFrameColor(kMenuBorder);
        context.setLineWidth(1);
        context.drawRect(column.rect, kDrawStroked);
        // The clip keeps long titles and partly shown rows inside the column.
        context.setClipRect(column.rect);

        const int32_t rows = visibleRows(column);
        const int32_t end = std::min(column.firstVisible + rows, column.menu->getNbEntries());
        const int32_t current = column.menu->getCurrentIndex();
        for (int32_t i = column.firstVisible; i < end; ++i)
        {
            const CMenuItem* entry = column.menu->getEntry(i);
            const CRect row = itemRect(column, i);
            // A separator is drawn as a centred line and never takes the hover fill.
            if (entry->isSeparator())
            {
                context.setFrameColor(kMenuBorder);
                context.drawLine({row.left + kPadding, row.getCenter().y},
                                 {row.right - kPadding, row.getCenter().y});
                continue;
            }
            // Titles are never highlighted.
            const bool hover = i == column.hover && !entry->isTitle();
            if (hover)
            {
                context.setFillColor(kMenuHover);
                context.drawRect(row, kDrawFilled);
            }
            const CColor textColor =
                hover ? kMenuHoverText : (entry->isTitle() || !entry->isEnabled() ? kMenuTitle : kMenuText);
            context.setFont(entry->isTitle() ? &m_titleFont : &m_font);
            context.setFontColor(textColor);
            CRect textRect = row;
            textRect.left += kPadding + (entry->isTitle() ? 0 : kCheckWidth);
            textRect.right -= kArrowWidth;
            context.drawString(entry->getTitle(), textRect, kLeftText);
            // A tick marks checked entries and, in the root column only, the current selectable
            // entry.
            if (entry->isChecked() ||
                (i == current && column.menu == m_columns.front().menu && entry->isSelectable()))
            {
                context.setFrameColor(textColor);
                context.setLineWidth(1.5);
                const double cx = row.left + kPadding + 4;
                const double cy = row.getCenter().y;
                context.drawLine({cx, cy}, {cx + 4, cy + 4});
                context.drawLine({cx + 4, cy + 4}, {cx + 11, cy - 5});
            }
            if (entry->getSubmenu() != nullptr)
            {
                // A right-pointing triangle in the arrow column marks an entry with a submenu.
                CGraphicsPath arrow;
                const double ax = row.right - kArrowWidth / 2 - 2;
                const double ay = row.getCenter().y;
                arrow.beginSubpath({ax - 3, ay - 5});
                arrow.addLine({ax + 3, ay});
                arrow.addLine({ax - 3, ay + 5});
                arrow.closeSubpath();
                context.setFillColor(textColor);
                context.drawGraphicsPath(&arrow, CDrawContext::kPathFilled);
            }
        }
        if (column.scrolls)
        {
            // Arrow rows: up at the top, down at the bottom, grey when at the end.
            const int32_t last = column.menu->getNbEntries() - rows;
            for (int32_t direction : {-1, 1})
            {
                const double cy = direction < 0 ? column.rect.top + kPadding + kItemHeight / 2
                                                : column.rect.bottom - kPadding - kItemHeight / 2;
                const bool active = direction < 0 ? column.firstVisible > 0 : column.firstVisible < last;
                CGraphicsPath arrow;
                const double cx = column.rect.getCenter().x;
                // For direction -1 the base is at cy + 3 and the tip at cy - 4, so the triangle
                // points up; +1 mirrors it.
                arrow.beginSubpath({cx - 6, cy - 3 * direction});
                arrow.addLine({cx + 6, cy - 3 * direction});
                arrow.addLine({cx, cy + 4 * direction});
                arrow.closeSubpath();
                context.setFillColor(active ? kMenuText : CColor{200, 200, 200, 255});
                context.drawGraphicsPath(&arrow, CDrawContext::kPathFilled);
            }
        }
        context.restoreGlobalState();
    }
}

} // namespace VSTGUI
