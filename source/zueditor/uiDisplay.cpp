/*
 * Drives the emulated LCD. The constructor finds the 32 cell views and maps each character to the
 * background bitmap of its glyph view. setLine then gives each cell the bitmap of its character.
 * One one-shot timer chains the screens: startSequence waits dark, then shows the splash, then the
 * current single. A click on the backlight darkens, shows the firmware screen, then restarts the
 * sequence. showMessage returns to the current single. Each new screen stops the running timer, so
 * only the latest chain goes on. lineText reads the cells back through the same map.
 */
#include "zueditor/uiDisplay.h"

#include "base/log.h"
#include "zueditor/ZuEditor.h"
#include "zulib/engine/Engine.h"

#include <cstring>
#include <mutex>

namespace
{

using namespace VSTGUI;

// The characters of the font, in the order of the glyph views in "fontExport". 0xB4 is the
// acute accent of code page 1252; 0x20 the space.
constexpr char g_charMap[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                             "abcdefghijklmnopqrstuvwxyz"
                             "0123456789"
                             "!\"$%&/()=?.,;:{}\\-+<>|[]'\xB4 ~*";
// The terminating null of the literal is not a glyph.
constexpr size_t kFontSize = sizeof(g_charMap) - 1;
// Adding a character to g_charMap or removing one fails the build here.
static_assert(kFontSize == 91, "the LCD font has 91 glyphs");

constexpr uint32_t kDarkMilliseconds = 1000;
constexpr uint32_t kSplashMilliseconds = 2000;
constexpr uint32_t kFirmwareDarkMilliseconds = 500;
constexpr uint32_t kFirmwareMilliseconds = 2000;
constexpr uint32_t kMessageMilliseconds = 3000;
constexpr const char* kFirmwareVersion = "1.08";

} // namespace

uiDisplay::uiDisplay(ZuEditor* editor) : m_editor(editor)
{
    m_lines = m_editor->initView<CViewContainer>("LCDLines");
    m_light = m_editor->initView<CView>("LCDLight");
    // The display stays dark until a timer step lights it.
    setLit(false);
    for (size_t line = 0; line < 2; ++line)
    {
        for (size_t column = 0; column < kColumns; ++column)
        {
            // "char000".."char015" and "char100".."char115".
            const std::string name =
                "char" + std::to_string(line) + (column < 10 ? "0" : "") + std::to_string(column);
            m_cells[line][column] = m_editor->initView<CView>(name);
        }
    }
    if (auto* font = m_editor->initView<CViewContainer>("fontExport"))
    {
        // A description with more or fewer glyphs than the font has characters is logged; the
        // glyphs that do pair up are used and the rest show '?'.
        if (font->getNbViews() != kFontSize)
            LOG_LINE("Font has " << font->getNbViews() << " glyphs instead of " << kFontSize);
        // The i-th glyph view pairs with the i-th character, bounded by both counts.
        for (uint32_t i = 0; i < font->getNbViews() && i < kFontSize; ++i)
        {
            if (CBitmap* glyph = font->getView(i)->getBackground())
                m_charToBitmap[static_cast<signed char>(g_charMap[i])] = glyph;
        }
        // The font container is hidden; only the cells show its bitmaps.
        font->setVisible(false);
    }
    if (m_light != nullptr)
        m_light->registerViewMouseListener(this);
}

uiDisplay::~uiDisplay()
{
    if (m_light != nullptr)
        m_light->unregisterViewMouseListener(this);
    // The timer is released on destruction so its callback cannot run on a destroyed display.
    stopTimer();
    m_charToBitmap.clear();
}

void uiDisplay::setLine(const Line& cells, std::string_view text)
{
    // Looked up once. If the font lacks '?' as well, an unknown character leaves its cell without
    // a bitmap.
    const auto question = m_charToBitmap.find('?');
    for (size_t i = 0; i < kColumns; ++i)
    {
        // Text past 16 columns is cut, and shorter text is padded with spaces.
        const char c = i < text.size() ? text[i] : ' ';
        auto it = m_charToBitmap.find(static_cast<signed char>(c));
        if (it == m_charToBitmap.end())
            it = question;
        CBitmap* bitmap = it != m_charToBitmap.end() ? it->second : nullptr;
        // Only cells whose bitmap differs are changed.
        if (cells[i] != nullptr && cells[i]->getBackground() != bitmap)
            cells[i]->setBackground(bitmap);
    }
}

void uiDisplay::showCurrentSingle()
{
    zulib::Plugin* plugin = m_editor->getPlugin();
    const uint32_t index = plugin->getCurrentSingleIndex();
    zulib::Single single;
    // An unreadable index shows a default-constructed single instead.
    if (!plugin->getSingle(single, index))
        single = zulib::Single{};
    const std::string name(single.name, strnlen(single.name, sizeof(single.name)));
    setLine(m_cells[0], "SINGLE " + zulib::Engine::bankName(index));
    setLine(m_cells[1], zulib::Engine::storageLocationName(index) + "  " + name);
}

void uiDisplay::showMessage(std::string_view top, std::string_view bottom)
{
    // Stopping first cancels a running chain, so a message during the splash ends the splash.
    stopTimer();
    setLit(true);
    setLine(m_cells[0], top);
    setLine(m_cells[1], bottom);
    startTimer(kMessageMilliseconds, &uiDisplay::showCurrentSingle);
}

CMouseEventResult uiDisplay::viewOnMouseDown(CView* view, CPoint, CButtonState)
{
    if (view != m_light)
        return kMouseEventNotImplemented;
    stopTimer();
    setLit(false);
    startTimer(kFirmwareDarkMilliseconds, &uiDisplay::showFirmware);
    return kMouseEventHandled;
}

void uiDisplay::startSequence()
{
    startTimer(kDarkMilliseconds, &uiDisplay::showSplash);
}

void uiDisplay::showSplash()
{
    setLit(true);
    setLine(m_cells[0], "  *Vesk' Orvo*");
    setLine(m_cells[1], "SYNTHESIZER VSTi");
    startTimer(kSplashMilliseconds, &uiDisplay::showCurrentSingle);
}

void uiDisplay::showFirmware()
{
    setLit(true);
    setLine(m_cells[0], std::string("Firmware ") + kFirmwareVersion);
    // __DATE__ is the date this file was compiled.
    setLine(m_cells[1], __DATE__);
    startTimer(kFirmwareMilliseconds, &uiDisplay::startSequence);
}

// Releases the running timer and starts one whose first tick releases it and runs step.
void uiDisplay::startTimer(uint32_t milliseconds, void (uiDisplay::*step)())
{
    stopTimer();
    m_timer = new CVSTGUITimer(
        m_editor->getFrame(),
        [this, step](CVSTGUITimer*)
        {
            // The timer is released before the step runs, so a step that starts the next timer
            // finds m_timer empty. Each timer therefore fires only once.
            stopTimer();
            (this->*step)();
        },
        milliseconds);
}

void uiDisplay::stopTimer()
{
    if (m_timer == nullptr)
        return;
    m_timer->stop();
    m_timer->forget();
    m_timer = nullptr;
}

void uiDisplay::setLit(bool lit)
{
    if (m_light != nullptr)
        m_light->setVisible(lit);
    if (m_lines != nullptr)
        m_lines->setVisible(lit);
}

bool uiDisplay::isLit() const
{
    // Lit only when both the backlight and the lines are visible.
    return m_light != nullptr && m_light->isVisible() && m_lines != nullptr && m_lines->isVisible();
}

std::string uiDisplay::lineText(size_t line) const
{
    std::string text;
    for (CView* cell : m_cells[line < 2 ? line : 1])
    {
        char shown = '\0';
        // Every map entry is compared for each cell. If several characters share one bitmap, the
        // last in map order wins.
        for (const auto& [character, bitmap] : m_charToBitmap)
        {
            if (cell != nullptr && bitmap == cell->getBackground())
                shown = static_cast<char>(character);
        }
        text += shown;
    }
    return text;
}
