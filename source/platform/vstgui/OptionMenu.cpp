/*
 * Implements menu entries and the option-menu control. Entries live in m_items as
 * reference-counted CMenuItem objects, each optionally holding a submenu, and the control's value
 * is the index of its current entry, kept within 0..entries-1 by updateMax after every add or
 * remove. A popup request goes through openPopup, which notifies listeners, holds an extra
 * reference on the menu and asks the frame to show it. The popup later calls popupClosed, which
 * records the picked menu and index, makes that entry current, reports the change between
 * beginEdit and endEdit, notifies listeners again and drops the extra reference.
 */
#include "platform/vstgui/OptionMenu.h"

#include "platform/vstgui/Frame.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{

CMenuItem::CMenuItem(std::string title, int32_t flags, int32_t tag)
    : m_title(std::move(title)), m_flags(flags), m_tag(tag)
{
}

// Uses the flags constructor with no flags and tag -1, then takes a reference to the submenu.
CMenuItem::CMenuItem(std::string title, COptionMenu* submenu) : CMenuItem(std::move(title))
{
    setSubmenu(submenu);
}

CMenuItem::~CMenuItem()
{
    if (m_submenu != nullptr)
        m_submenu->forget();
}

void CMenuItem::setSubmenu(COptionMenu* submenu)
{
    // Remembering the new submenu before forgetting the old one keeps a repeated call with the
    // same submenu from dropping its count to zero in between.
    if (submenu != nullptr)
        submenu->remember();
    if (m_submenu != nullptr)
        m_submenu->forget();
    m_submenu = submenu;
}

COptionMenu::COptionMenu() : COptionMenu(CRect{}) {}

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background)
    : CParamDisplay(size, background)
{
    setListener(listener);
    setTag(tag);
    m_max = 0;
    m_default = 0;
}

COptionMenu::~COptionMenu()
{
    if (m_lastMenu != nullptr && m_lastMenu != this)
        m_lastMenu->forget();
    for (CMenuItem* item : m_items)
        item->forget();
}

// Five entries give m_max 4; an empty menu gives 0 rather than -1. A value left beyond the new
// maximum after a removal is pulled down to it.
void COptionMenu::updateMax()
{
    m_max = static_cast<float>(std::max<int32_t>(getNbEntries() - 1, 0));
    if (m_value > m_max)
        m_value = m_max;
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32_t index)
{
    if (item == nullptr)
        return nullptr;
    // Any out-of-range index, including the default -1, appends; an index equal to the count also
    // lands at the end through insert.
    if (index < 0 || index > getNbEntries())
        m_items.push_back(item);
    else
        m_items.insert(m_items.begin() + index, item);
    updateMax();
    invalid();
    return item;
}

CMenuItem* COptionMenu::addEntry(const std::string& title, int32_t index, int32_t flags)
{
    // A title of exactly "-" makes a separator instead of a text entry.
    if (title == "-")
        return addSeparator(index);
    return addEntry(new CMenuItem(title, flags), index);
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const std::string& title)
{
    return addEntry(new CMenuItem(title, submenu));
}

CMenuItem* COptionMenu::addSeparator(int32_t index)
{
    return addEntry(new CMenuItem("", CMenuItem::kSeparator), index);
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    CMenuItem* item = m_items[static_cast<size_t>(index)];
    m_items.erase(m_items.begin() + index);
    // When the removed entry's submenu is the last picked menu, the reference held on it is
    // released and the last pick is cleared.
    if (m_lastMenu != nullptr && m_lastMenu != this && item->getSubmenu() == m_lastMenu)
    {
        m_lastMenu->forget();
        m_lastMenu = nullptr;
        m_lastResult = -1;
    }
    item->forget();
    updateMax();
    invalid();
    return true;
}

void COptionMenu::removeAllEntry()
{
    // Removing from the back avoids shifting the remaining entries on each erase.
    while (!m_items.empty())
        removeEntry(getNbEntries() - 1);
    m_value = 0;
}

CMenuItem* COptionMenu::getEntry(int32_t index) const
{
    return index >= 0 && index < getNbEntries() ? m_items[static_cast<size_t>(index)] : nullptr;
}

bool COptionMenu::setCurrent(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    // Not through setValue's clamp alone: an index beyond the old maximum is fine here.
    updateMax();
    CControl::setValue(static_cast<float>(index));
    invalid();
    return true;
}

int32_t COptionMenu::getCurrentIndex() const
{
    // Rounds to the nearest index, so a stored value of 2.4 gives entry 2.
    return static_cast<int32_t>(std::lround(m_value));
}

COptionMenu* COptionMenu::getLastItemMenu(int32_t& indexInMenu) const
{
    indexInMenu = m_lastMenu != nullptr ? m_lastResult : -1;
    return m_lastMenu;
}

void COptionMenu::registerOptionMenuListener(IOptionMenuListener* listener)
{
    // Null and already registered listeners are ignored, so each listener hears each event once.
    if (listener != nullptr &&
        std::find(m_menuListeners.begin(), m_menuListeners.end(), listener) == m_menuListeners.end())
        m_menuListeners.push_back(listener);
}

void COptionMenu::unregisterOptionMenuListener(IOptionMenuListener* listener)
{
    std::erase(m_menuListeners, listener);
}

void COptionMenu::setValue(float value)
{
    // A normalized or host value of 1.6 becomes entry 2.
    CControl::setValue(std::round(value));
}

std::string COptionMenu::getDisplayText() const
{
    const CMenuItem* item = getCurrent();
    return item != nullptr ? item->getTitle() : std::string();
}

void COptionMenu::prePopup()
{
    // The list is copied so a listener may register or unregister during its callback without
    // invalidating the loop.
    const std::vector<IOptionMenuListener*> listeners = m_menuListeners;
    for (IOptionMenuListener* listener : listeners)
        listener->onOptionMenuPrePopup(this);
}

bool COptionMenu::popup()
{
    CFrame* frame = getFrame();
    if (frame == nullptr)
        return false;
    // The anchor is the menu's own rectangle converted to window coordinates, so the popup opens
    // against it.
    return openPopup(frame, getGlobalTransform().transformed(m_size));
}

bool COptionMenu::popup(CFrame* frame, const CPoint& where)
{
    if (frame == nullptr)
        return false;
    // A zero-size rectangle at the point serves as the anchor.
    return openPopup(frame, CRect(where.x, where.y, where.x, where.y));
}

bool COptionMenu::openPopup(CFrame* frame, const CRect& anchor)
{
    if (m_popupOpen)
        return false;
    // prePopup runs before the emptiness check so a listener can still fill the menu in; a menu
    // that stays empty reports a close without a pick.
    prePopup();
    if (m_items.empty())
    {
        popupClosed(nullptr, -1);
        return false;
    }
    m_popupOpen = true;
    // The failure branch undoes both the flag and this reference, so the menu stays balanced when
    // the frame refuses the popup.
    remember(); // kept alive until the popup reports back
    if (!frame->openMenuPopup(this, anchor))
    {
        m_popupOpen = false;
        popupClosed(nullptr, -1);
        forget();
        return false;
    }
    return true;
}

void COptionMenu::popupClosed(COptionMenu* pickedMenu, int32_t index)
{
    // Only a popup that was actually open took the extra reference, so the calls from openPopup's
    // early exits release nothing here.
    const bool wasOpen = m_popupOpen;
    m_popupOpen = false;
    // The index is checked against the picked menu's own entries, which for a submenu differ from
    // this menu's.
    if (pickedMenu != nullptr && index >= 0 && index < pickedMenu->getNbEntries())
    {
        if (pickedMenu != this)
            pickedMenu->remember();
        if (m_lastMenu != nullptr && m_lastMenu != this)
            m_lastMenu->forget();
        m_lastMenu = pickedMenu;
        m_lastResult = index;
        beginEdit();
        // A pick inside a submenu changes that submenu's current entry, while valueChanged is
        // still reported by this root menu.
        if (pickedMenu == this)
            setCurrent(index);
        else
            pickedMenu->setCurrent(index);
        valueChanged();
        endEdit();
    }
    const std::vector<IOptionMenuListener*> listeners = m_menuListeners;
    for (IOptionMenuListener* listener : listeners)
        listener->onOptionMenuPostPopup(this);
    invalid();
    // The release comes last because it may destroy this menu.
    if (wasOpen)
        forget();
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() && !buttons.isRightButton())
        return kMouseEventNotHandled;
    popup();
    // The popup handles all further mouse input, so moved and up events are declined.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32_t COptionMenu::onKeyDown(VstKeyCode& key)
{
    if (key.virt == VKEY_RETURN || key.virt == VKEY_ENTER || key.virt == VKEY_SPACE)
    {
        popup();
        return 1;
    }
    return kKeyNotHandled;
}

void COptionMenu::removed()
{
    if (m_popupOpen)
    {
        if (CFrame* frame = getFrame())
            frame->closeMenuPopup();
    }
    CParamDisplay::removed();
}

} // namespace VSTGUI
