/*
 * Drives the play-mode patch browser. The constructor finds the 32 entry labels, the ten buttons
 * with their captions, the title and the search field through the editor, listens to them, and
 * fills m_list with every bank position. m_list maps list index to bank position, one to one until
 * a search narrows it, and m_first is the list index on the first label. Clicks, buttons and
 * keystrokes go through selectSingle, onButtonPressed and onSearchChanged, and each of these ends
 * in showPage. The resets ask first and then run inside the editor's recordSingles before
 * applyPendingChanges.
 */
#include "zueditor/uiSingles.h"

#include "base/log.h"
#include "zueditor/ZuEditor.h"
#include "zulib/plugin/Plugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace VSTGUI;

namespace
{
// Indexed by the Button enum, so the order here must match it; each name with "Text" appended
// names the button's caption label.
constexpr const char* ButtonNames[] = {"btBankDec",      "btBankInc",     "btBankReset", "btBankImport",
                                       "btBankExport",   "btSingleDec",   "btSingleInc", "btSingleReset",
                                       "btSingleImport", "btSingleExport"};
// Captions of buttons that take no input.
constexpr CColor DisabledCaptionColor{100, 100, 100, 255};

// Bank names as the page title shows them: ROM cards spelled out, the internal bank as factory.
std::string pageTitle(const std::string& bankName)
{
    std::string title = bankName;
    // Only the first "ROM" is taken out: "ROM A" leaves " A", which gives "ROM CARD A".
    const size_t rom = title.find("ROM");
    if (rom != std::string::npos)
        return "ROM CARD" + title.erase(rom, 3);
    if (title == "Zu Int")
        return "Zu FACTORY";
    return title;
}
} // namespace

uiSingles::uiSingles(ZuEditor* editor) : m_editor(editor)
{
    for (uint32_t k = 0; k < PageSize; ++k)
    {
        // The labels are named by row letter and column digit: k = 9 gives 'A' + 1 and 9 % 8, so
        // "singleB1".
        char name[16];
        std::snprintf(name, sizeof name, "single%c%d", 'A' + static_cast<int>(k / 8),
                      static_cast<int>(k % 8));
        m_labels[k] = m_editor->initView<CTextLabel>(name);
        if (m_labels[k] != nullptr)
            m_labels[k]->registerViewMouseListener(this);
    }
    // The colours are read before showPage recolours anything: the layout's colour of label 0
    // becomes the colour of the current single, and that of label 2 the colour of every other
    // entry.
    if (m_labels[0] != nullptr)
        m_colorCurrent = m_labels[0]->getFontColor();
    if (m_labels[2] != nullptr)
        m_colorNormal = m_labels[2]->getFontColor();
    for (uint32_t b = 0; b < ButtonCount; ++b)
    {
        ButtonRecord& record = m_buttons[b];
        record.button = m_editor->initView<CKickButton>(ButtonNames[b]);
        if (record.button != nullptr)
            record.button->setListener(this);
        record.caption = m_editor->initView<CTextLabel>(std::string(ButtonNames[b]) + "Text");
        // Kept so setButtonEnabled can restore the caption after greying it.
        if (record.caption != nullptr)
            record.captionColor = record.caption->getFontColor();
    }
    m_romcardName = m_editor->initView<CTextLabel>("romcardName");
    m_searchField = m_editor->initView<CTextEdit>("searchSingle");
    if (m_searchField != nullptr)
    {
        m_searchField->setListener(this);
        // Makes valueChanged arrive on each edit, not only when editing ends.
        m_searchField->setImmediateTextChange(true);
    }
    const uint32_t count = m_editor->getPlugin()->getSingleCount();
    // Without a search, list index equals bank position.
    m_list.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_list[i] = i;
    showPage(0);
}

uiSingles::~uiSingles()
{
    for (CTextLabel* label : m_labels)
    {
        if (label != nullptr)
            label->unregisterViewMouseListener(this);
    }
    for (ButtonRecord& record : m_buttons)
    {
        if (record.button != nullptr && record.button->getListener() == this)
            record.button->setListener(nullptr);
    }
    if (m_searchField != nullptr && m_searchField->getListener() == this)
        m_searchField->setListener(nullptr);
}

void uiSingles::showPage(uint32_t first)
{
    zulib::Plugin& plugin = *m_editor->getPlugin();
    // One look at the bank for the whole page.
    std::vector<uint32_t> positions;
    positions.reserve(PageSize);
    // Near the end of the list fewer positions are gathered: with 100 entries and first 96, only
    // four.
    for (uint32_t k = 0; k < PageSize && first + k < m_list.size(); ++k)
        positions.push_back(m_list[first + k]);
    std::vector<zulib::SingleListing> page;
    // listSingles fills page in the order of positions; its result is compared with each position
    // to pick the current single's colour.
    const uint32_t current = plugin.listSingles(positions, page);
    for (uint32_t k = 0; k < PageSize; ++k)
    {
        CTextLabel* label = m_labels[k];
        if (label == nullptr)
            continue;
        // Labels past the end of the list are blanked.
        if (k >= positions.size())
        {
            label->setText({});
            continue;
        }
        const uint32_t position = positions[k];
        label->setText(zulib::Engine::storageLocationName(position) + " " + zulib::shownName(page[k].single) +
                       (page[k].modified ? "*" : ""));
        label->setFontColor(position == current ? m_colorCurrent : m_colorNormal);
    }
    // Reset is enabled by the current single's state, whether or not that single is on this page.
    setButtonEnabled(SingleReset, plugin.isSingleModified(current));

    m_first = first;

    if (m_romcardName != nullptr)
    {
        const bool searching = m_searchField != nullptr && !m_searchField->getText().empty();
        // Without a search, list index and position coincide, so first can be passed to bankName
        // as a position.
        m_romcardName->setText(searching ? std::string("SEARCH RESULT")
                                         : pageTitle(zulib::Engine::bankName(first)));
    }
}

void uiSingles::selectSingle(uint32_t position)
{
    zulib::Plugin& plugin = *m_editor->getPlugin();
    plugin.setSingle(position);
    m_editor->applyPendingChanges();
    const auto found = std::find(m_list.begin(), m_list.end(), position);
    // A position the list does not hold, such as one filtered out by a search, falls back to list
    // index 0.
    const uint32_t index = found == m_list.end() ? 0 : static_cast<uint32_t>(found - m_list.begin());
    uint32_t page = m_first;
    // The page stays put when the index is on it; otherwise it moves to the page boundary, for
    // example index 70 gives 64.
    if (index < m_first || index >= m_first + PageSize)
        page = index / PageSize * PageSize;
    showPage(page);
}

CMouseEventResult uiSingles::viewOnMouseDown(CView* view, CPoint, CButtonState buttons)
{
    const auto label = std::find(m_labels.begin(), m_labels.end(), view);
    // Only the entry labels are handled; a click on a label is consumed even when it is not a left
    // click or the label is empty.
    if (view == nullptr || label == m_labels.end())
        return kMouseEventNotHandled;
    const uint32_t index = m_first + static_cast<uint32_t>(label - m_labels.begin());
    if (buttons.getButtonState() == kLButton && index < m_list.size())
        selectSingle(m_list[index]);
    return kMouseEventHandled;
}

void uiSingles::valueChanged(CControl* control)
{
    if (control != nullptr && control == m_searchField)
    {
        onSearchChanged();
        return;
    }
    for (uint32_t b = 0; b < ButtonCount; ++b)
    {
        if (control != nullptr && control == m_buttons[b].button)
        {
            // A kick button reports both its press and its release; acting only on the pressed
            // value runs each command once per click.
            if (control->getValue() >= 0.5f)
                onButtonPressed(b);
            return;
        }
    }
}

void uiSingles::onSearchChanged()
{
    zulib::Plugin& plugin = *m_editor->getPlugin();
    const std::string text = m_searchField->getText();
    uint32_t page = 0;
    // m_list is handed to findSingles with the total count, and showPage then reads it as the new
    // list; a search result always opens on its first page.
    if (!text.empty())
        plugin.findSingles(m_list, text, plugin.getSingleCount());
    else
    {
        const uint32_t count = plugin.getSingleCount();
        m_list.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            m_list[i] = i;
        // Clearing the search returns to the page holding the current single: current 45 gives
        // page 32.
        page = plugin.getCurrentSingleIndex() / PageSize * PageSize;
    }
    showPage(page);
    // Page-wide work and single import need list index and position to coincide.
    for (uint32_t button : {BankImport, BankExport, BankReset, SingleImport})
        setButtonEnabled(button, text.empty());
}

void uiSingles::setButtonEnabled(uint32_t button, bool enabled)
{
    ButtonRecord& record = m_buttons[button];
    if (record.button != nullptr)
        record.button->setMouseEnabled(enabled);
    if (record.caption != nullptr)
        record.caption->setFontColor(enabled ? record.captionColor : DisabledCaptionColor);
}

uint32_t uiSingles::listIndexOfCurrent()
{
    const uint32_t current = m_editor->getPlugin()->getCurrentSingleIndex();
    const auto found = std::find(m_list.begin(), m_list.end(), current);
    // 0 when the current single is absent from the list, for example after a search that excludes
    // it.
    return found == m_list.end() ? 0 : static_cast<uint32_t>(found - m_list.begin());
}

void uiSingles::onButtonPressed(uint32_t button)
{
    switch (button)
    {
    case BankDec:
        // Stops at the first page.
        if (m_first >= PageSize)
            showPage(m_first - PageSize);
        break;
    case BankInc:
        // Moves on only when the next page would show at least one entry: with 100 entries and
        // first 96, 128 is past the end.
        if (m_first + PageSize < m_list.size())
            showPage(m_first + PageSize);
        break;
    case SingleDec:
    {
        const uint32_t k = listIndexOfCurrent();
        if (k > 0)
            selectSingle(m_list[k - 1]);
        break;
    }
    case SingleInc:
    {
        const uint32_t k = listIndexOfCurrent();
        if (k + 1 < m_list.size())
            selectSingle(m_list[k + 1]);
        break;
    }
    case SingleReset:
        askResetSingle();
        break;
    case BankReset:
        askResetPage();
        break;
    default:
        // The four file buttons: import and export of one single or of a page.
        chooseFile(button);
        break;
    }
}

void uiSingles::askResetSingle()
{
    zulib::Plugin& plugin = *m_editor->getPlugin();
    const uint32_t current = plugin.getCurrentSingleIndex();
    zulib::Single factory;
    // The factory version is read now so the question can name it.
    plugin.getFactorySingle(factory, current);
    ask("Do you want to reset the selected Single to factory defaults? Factory Preset is:\n\n" +
            zulib::Engine::bankName(current) + " - " + zulib::Engine::storageLocationName(current) + " " +
            zulib::shownName(factory),
        [this, current]
        {
            // The reset runs inside recordSingles with its label and the range of one single
            // starting at current.
            m_editor->recordSingles("RESET", current, 1,
                                    [&] { m_editor->getPlugin()->resetSingle(current); });
            m_editor->applyPendingChanges();
        });
}

void uiSingles::askResetPage()
{
    // The page is captured when asking, like the single in askResetSingle.
    const uint32_t first = m_first;
    ask("Do you want to reset the selected page to factory defaults? This will discard all edits to 32 "
        "Singles!",
        [this, first]
        {
            zulib::Plugin& plugin = *m_editor->getPlugin();
            // The last page may be short: with 100 singles and first 96, end is 100 and four
            // singles are reset.
            const uint32_t end = std::min(first + PageSize, plugin.getSingleCount());
            m_editor->recordSingles("RESET PAGE", first, end - first,
                                    [&]
                                    {
                                        for (uint32_t i = first; i < end; ++i)
                                            plugin.resetSingle(i);
                                    });
            m_editor->applyPendingChanges();
        });
}

void uiSingles::ask(const std::string& text, std::function<void()> onYes)
{
    // askQuestion returns at once; onYes runs from the answer handler only on yes, after the
    // dialog has closed.
    askQuestion(m_editor->getFrame(), ZuEditor::kDialogTitle, text,
                [onYes = std::move(onYes)](bool yes)
                {
                    if (yes)
                        onYes();
                });
}

void uiSingles::notify(const std::string& text)
{
    // Every notice is also written to the log.
    LOG_LINE(text);
    showNotice(m_editor->getFrame(), ZuEditor::kDialogTitle, text);
}
