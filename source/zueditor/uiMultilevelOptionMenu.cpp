/*
 * Keeps a text entry at index 0 of the menu while it is closed, so the closed menu shows that
 * text. setText retitles or inserts the entry and selects it, the pre-popup callback takes it out
 * so the open menu lists only the real entries, and the post-popup callback puts it back from the
 * stored text.
 */
#include "zueditor/uiMultilevelOptionMenu.h"

uiMultilevelOptionMenu::uiMultilevelOptionMenu(ZuEditor* editor, VSTGUI::COptionMenu* menu)
    : m_editor(editor), m_menu(menu)
{
    if (m_menu != nullptr)
        m_menu->registerOptionMenuListener(this);
}

uiMultilevelOptionMenu::~uiMultilevelOptionMenu()
{
    if (m_menu != nullptr)
        m_menu->unregisterOptionMenuListener(this);
}

void uiMultilevelOptionMenu::setText(const std::string& text)
{
    m_text = text;
    if (m_menu == nullptr)
        return;
    // The entry is retitled in place only while it is known to be there; otherwise a new one goes
    // in front of the real entries.
    if (m_hasTextEntry && m_menu->getEntry(0) != nullptr)
        m_menu->getEntry(0)->setTitle(text);
    else
    {
        m_menu->addEntry(new VSTGUI::CMenuItem(text), 0);
        m_hasTextEntry = true;
    }
    m_menu->setCurrent(0);
    m_menu->invalid();
}

void uiMultilevelOptionMenu::onOptionMenuPrePopup(VSTGUI::COptionMenu*)
{
    if (!m_hasTextEntry || m_menu == nullptr)
        return;
    // Removing entry 0 moves every real entry back to its own index for the time the menu is open.
    m_menu->removeEntry(0);
    m_hasTextEntry = false;
}

void uiMultilevelOptionMenu::onOptionMenuPostPopup(VSTGUI::COptionMenu*)
{
    setText(m_text);
}
