#pragma once
// Pop-up menus. A COptionMenu shows the title of its current entry; a click opens its entries in
// a popup drawn inside the frame, with title entries (shown, not selectable), separators and
// submenus (each a COptionMenu of its own). The value of a menu is the index of its current
// entry, so its normalized value is index / (entries - 1). After a pick the menu remembers the
// menu the pick was made in and the index there (getLastItemMenu), makes that entry the current
// one of that menu and reports valueChanged. Option-menu listeners hear onOptionMenuPrePopup
// before the popup opens and onOptionMenuPostPopup after it closed, with or without a pick.

#include "platform/vstgui/TextLabel.h"

#include <string>
#include <vector>

namespace VSTGUI
{

class CFrame;
class COptionMenu;

class CMenuItem : public CBaseObject
{
public:
    enum Flags : int32_t
    {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kTitle = 1 << 1,
        kChecked = 1 << 2,
        kSeparator = 1 << 3,
    };

    explicit CMenuItem(std::string title, int32_t flags = kNoFlags, int32_t tag = -1);
    CMenuItem(std::string title, COptionMenu* submenu);
    ~CMenuItem() override;

    const std::string& getTitle() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    int32_t getTag() const { return m_tag; }
    void setTag(int32_t tag) { m_tag = tag; }
    bool isTitle() const { return (m_flags & kTitle) != 0; }
    bool isSeparator() const { return (m_flags & kSeparator) != 0; }
    bool isEnabled() const { return (m_flags & kDisabled) == 0; }
    bool isChecked() const { return (m_flags & kChecked) != 0; }
    void setIsTitle(bool state) { setFlag(kTitle, state); }
    void setEnabled(bool state) { setFlag(kDisabled, !state); }
    void setChecked(bool state) { setFlag(kChecked, state); }
    // Entries the user can pick: not titles, separators, disabled entries or submenus.
    bool isSelectable() const { return !isTitle() && !isSeparator() && isEnabled() && m_submenu == nullptr; }
    COptionMenu* getSubmenu() const { return m_submenu; }
    // Holds a reference to the submenu.
    void setSubmenu(COptionMenu* submenu);

private:
    void setFlag(int32_t flag, bool state) { m_flags = state ? (m_flags | flag) : (m_flags & ~flag); }
    std::string m_title;
    int32_t m_flags;
    int32_t m_tag;
    COptionMenu* m_submenu = nullptr;
};

class IOptionMenuListener
{
public:
    virtual ~IOptionMenuListener() = default;
    virtual void onOptionMenuPrePopup(COptionMenu* menu) = 0;
    virtual void onOptionMenuPostPopup(COptionMenu* menu) = 0;
};

class COptionMenu : public CParamDisplay
{
public:
    COptionMenu();
    explicit COptionMenu(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
                         CBitmap* background = nullptr);
    ~COptionMenu() override;

    // Appends (index -1) or inserts an entry; takes over the caller's reference.
    CMenuItem* addEntry(CMenuItem* item, int32_t index = -1);
    CMenuItem* addEntry(const std::string& title, int32_t index = -1, int32_t flags = CMenuItem::kNoFlags);
    // Appends submenu as one entry titled title; holds a reference to the submenu.
    CMenuItem* addEntry(COptionMenu* submenu, const std::string& title);
    CMenuItem* addSeparator(int32_t index = -1);
    bool removeEntry(int32_t index);
    void removeAllEntry();
    CMenuItem* getEntry(int32_t index) const;
    int32_t getNbEntries() const { return static_cast<int32_t>(m_items.size()); }
    const std::vector<CMenuItem*>& getItems() const { return m_items; }

    // The current entry (shown when the menu is closed).
    bool setCurrent(int32_t index);
    int32_t getCurrentIndex() const;
    CMenuItem* getCurrent() const { return getEntry(getCurrentIndex()); }
    // The menu (this one or a submenu) and index of the last pick; null before any pick.
    COptionMenu* getLastItemMenu(int32_t& indexInMenu) const;
    int32_t getLastResult() const { return m_lastResult; }

    void registerOptionMenuListener(IOptionMenuListener* listener);
    void unregisterOptionMenuListener(IOptionMenuListener* listener);

    // Values are whole entry indices (rounded to the nearest).
    void setValue(float value) override;
    std::string getDisplayText() const override;

    // Opens the popup below the menu inside its frame; false when it is not in an open frame
    // or has no entries. The result arrives later, as described above.
    bool popup();
    // Opens the popup at a point of the frame's window, for a menu outside the view tree (a
    // context menu); false without a frame or entries.
    bool popup(CFrame* frame, const CPoint& where);
    // Called by the popup when it closes: the menu of the pick and its index, or null and -1.
    void popupClosed(COptionMenu* pickedMenu, int32_t index);
    void prePopup();

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    void removed() override;

private:
    // Opens the popup below anchor (window pixels).
    bool openPopup(CFrame* frame, const CRect& anchor);
    void updateMax();
    std::vector<CMenuItem*> m_items;
    std::vector<IOptionMenuListener*> m_menuListeners;
    COptionMenu* m_lastMenu = nullptr;
    int32_t m_lastResult = -1;
    bool m_popupOpen = false;
};

} // namespace VSTGUI
