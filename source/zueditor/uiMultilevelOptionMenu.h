#pragma once
// Shows a value that lives in a submenu (the wave and coarse menus) as the closed menu's text:
// an extra first entry holds the text while the menu is closed and is taken out while it is open.

#include "platform/vstgui/OptionMenu.h"

#include <string>

class ZuEditor;

class uiMultilevelOptionMenu : public VSTGUI::IOptionMenuListener
{
public:
    // Registers itself with the menu; the destructor unregisters.
    uiMultilevelOptionMenu(ZuEditor* editor, VSTGUI::COptionMenu* menu);
    ~uiMultilevelOptionMenu() override;
    uiMultilevelOptionMenu(const uiMultilevelOptionMenu&) = delete;
    uiMultilevelOptionMenu& operator=(const uiMultilevelOptionMenu&) = delete;

    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    VSTGUI::COptionMenu* getMenu() const { return m_menu; }
    ZuEditor* getEditor() const { return m_editor; }

    void onOptionMenuPrePopup(VSTGUI::COptionMenu* menu) override;
    void onOptionMenuPostPopup(VSTGUI::COptionMenu* menu) override;

private:
    ZuEditor* m_editor; // the editor that owns this companion
    VSTGUI::COptionMenu* m_menu;
    std::string m_text;
    bool m_hasTextEntry = false;
};

// Fills a parameter's option menu once: the wave menus (ids 39..42) with their group titles and
// submenus, the coarse menus (35..38) with eleven octave submenus, every other menu with one
// entry per whole value. Submenu entries carry their plain value as tag.
void fillOptionMenu(VSTGUI::COptionMenu* menu, uint32_t id);
