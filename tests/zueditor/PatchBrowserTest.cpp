// The patch browser driven through the real editor on an offscreen frame: clicks on labels and
// buttons, keys in the search field, and file dialogs and message boxes answered by a scripted
// dialog program.

#include "EditorFixture.h"
#include "zueditor/uiSingles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

using namespace VSTGUI;
using namespace editortest;

namespace
{
// These are the font colours the browser uses: the current single's label, the other labels, and
// the captions of disabled buttons.
constexpr CColor CurrentColor{0x00, 0xFF, 0x56, 0xFF};
constexpr CColor NormalColor{0x00, 0x00, 0x00, 0xFF};
constexpr CColor DisabledColor{100, 100, 100, 255};

std::string labelName(uint32_t k)
{
    // The 32 labels form four rows of eight. For example, k = 13 gives "singleB5".
    return std::string("single") + static_cast<char>('A' + k / 8) + static_cast<char>('0' + k % 8);
}

struct Browser : OpenEditor
{
    CTextLabel* label(uint32_t k) const { return view<CTextLabel>(labelName(k)); }
    std::string title() const { return view<CTextLabel>("romcardName")->getText(); }
    // The label text the browser shows for a position.
    std::string expectedText(uint32_t position)
    {
        zulib::Single single;
        plugin.getSingle(single, position);
        std::string name = single.name;
        // Stored names are padded with spaces, which the label leaves out. A modified single gets
        // a trailing "*".
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        return zulib::Engine::storageLocationName(position) + " " + name +
               (plugin.isSingleModified(position) ? "*" : "");
    }
    void expectPage(uint32_t first)
    {
        // All PageSize labels are checked, and only the current position may carry the current
        // colour.
        for (uint32_t k = 0; k < uiSingles::PageSize; ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_EQ(label(k)->getText(), expectedText(first + k));
            EXPECT_EQ(label(k)->getFontColor(), first + k == current() ? CurrentColor : NormalColor);
        }
    }
    void press(const char* button, int times = 1) const
    {
        for (int i = 0; i < times; ++i)
            click(button);
    }
    // A store from the host's side, shown with the editor's next idle.
    void store(uint32_t position, const zulib::Single& single)
    {
        plugin.storeSingle(position, single);
        // Applies the notification the store left, as a host idle would, so the labels can pick up
        // the new single.
        editor->applyPendingChanges();
    }
    zulib::Single single(uint32_t position)
    {
        zulib::Single out;
        EXPECT_TRUE(plugin.getSingle(out, position));
        return out;
    }
    bool captionGrey(const char* button) const
    {
        // Each button's caption is a separate label named after the button with "Text" appended.
        return view<CTextLabel>(std::string(button) + "Text")->getFontColor() == DisabledColor;
    }
};

zulib::Single renamed(zulib::Single single, const char* name)
{
    // Zeroes the whole name before copying, so a shorter name does not keep the old characters.
    std::memset(single.name, 0, sizeof single.name);
    std::memcpy(single.name, name, std::min(std::strlen(name), size_t{zulib::SingleNameLength}));
    return single;
}

} // namespace

TEST(PatchBrowser, AFreshEditorShowsPageZeroWhateverTheCurrentSingle)
{
    Browser browser;
    // Position 200 is on page 6 (200/32). The editor built afterwards still opens on page 0.
    browser.plugin.setSingle(200);
    browser.editor.reset();
    browser.editor = std::make_unique<ZuEditor>(&browser.plugin, nullptr, &browser.glue, &browser.glue,
                                                EditorRect{0, 0, 2560, 1440});

    EXPECT_EQ(browser.title(), "Zu FACTORY");
    // Labels begin with the storage location name: position 0 is IA-1 and position 31 is ID-8.
    EXPECT_EQ(browser.label(0)->getText().substr(0, 5), "IA-1 ");
    EXPECT_EQ(browser.label(31)->getText().substr(0, 5), "ID-8 ");
    browser.expectPage(0);
}

TEST(PatchBrowser, PageButtonsTurnPagesAndStopAtBothEnds)
{
    Browser browser;
    // Page 0 is the first page, so stepping down from it changes nothing.
    browser.press("btBankDec");
    EXPECT_EQ(browser.title(), "Zu FACTORY");
    browser.expectPage(0);

    browser.press("btBankInc", 3);
    EXPECT_EQ(browser.title(), "ROM CARD A1-01");
    browser.expectPage(96);

    // Twenty more clicks reach page 23 (position 736), and one further click stays there. That
    // makes 24 pages of 32, or 768 positions.
    browser.press("btBankInc", 20);
    browser.expectPage(736);
    browser.press("btBankInc");
    browser.expectPage(736);
    EXPECT_EQ(browser.title(), "ROM CARD J1-03");
    browser.press("btBankDec");
    browser.expectPage(704);
}

TEST(PatchBrowser, ClickingALabelSelectsItsSingleAndKeepsThePage)
{
    Browser browser;
    browser.press("btBankInc", 3);
    // Label 5 on page 3 is position 96+5 = 101.
    browser.click(browser.label(5));
    EXPECT_EQ(browser.current(), 101u);
    EXPECT_EQ(browser.label(5)->getFontColor(), CurrentColor);
    browser.expectPage(96);

    // Only a left click selects; any click on a label is taken.
    browser.click(browser.label(6), kRButton);
    browser.click(browser.label(7), kLButton | kRButton);
    EXPECT_EQ(browser.current(), 101u);
    // Shift does not prevent the selection: label 8 becomes position 104.
    browser.click(browser.label(8), kLButton | kShift);
    EXPECT_EQ(browser.current(), 104u);
}

TEST(PatchBrowser, MinusAndPlusStepThroughTheListAcrossPages)
{
    Browser browser;
    browser.click(browser.label(31));
    ASSERT_EQ(browser.current(), 31u);
    // Moving from 31 to 32 crosses a page, and the browser follows to page 32.
    browser.press("btSingleInc");
    EXPECT_EQ(browser.current(), 32u);
    browser.expectPage(32);
    browser.press("btSingleDec");
    EXPECT_EQ(browser.current(), 31u);
    browser.expectPage(0);

    browser.press("btBankInc", 23);
    browser.click(browser.label(31));
    ASSERT_EQ(browser.current(), 767u);
    browser.press("btSingleInc");
    // 767 is the last position, so + stays there and does not wrap.
    EXPECT_EQ(browser.current(), 767u);

    browser.plugin.setSingle(0);
    // The host's selection is shown only after an idle, so the idle must come before − is pressed.
    browser.frame()->idle();
    browser.press("btSingleDec");
    EXPECT_EQ(browser.current(), 0u);
}

TEST(PatchBrowser, SearchListsMatchesAndClearingReturnsToTheCurrentPage)
{
    Browser browser;
    browser.plugin.setSingle(300);
    // Our factory content names its pads "... Pad"; the search ignores letter case.
    browser.type("searchSingle", "pAd");

    // The expected matches are built independently: every position whose lowercased name holds
    // "pad", in position order.
    std::vector<uint32_t> pads;
    for (uint32_t p = 0; p < browser.plugin.getSingleCount(); ++p)
    {
        std::string name = browser.single(p).name;
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.find("pad") != std::string::npos)
            pads.push_back(p);
    }
    ASSERT_FALSE(pads.empty());
    EXPECT_EQ(browser.title(), "SEARCH RESULT");
    for (uint32_t k = 0; k < uiSingles::PageSize; ++k)
        EXPECT_EQ(browser.label(k)->getText(), k < pads.size() ? browser.expectedText(pads[k]) : "");

    for (const char* button : {"btBankImport", "btBankExport", "btBankReset", "btSingleImport"})
    {
        SCOPED_TRACE(button);
        EXPECT_TRUE(browser.captionGrey(button));
        EXPECT_FALSE(browser.view<CKickButton>(button)->getMouseEnabled());
    }
    {
        // Even pressed, the disabled buttons run no dialog program, so the file answer is never
        // used.
        ScriptedDialogs dialogs({"file /nonexistent/never.syx"});
        browser.press("btBankExport");
        browser.press("btSingleImport");
        EXPECT_EQ(browser.frame()->getPendingDialogCount(), 0u);
        EXPECT_TRUE(dialogs.calls().empty());
    }

    // The current single is not among the results: + takes the second result, − does nothing.
    ASSERT_EQ(std::find(pads.begin(), pads.end(), 300u), pads.end());
    browser.press("btSingleDec");
    EXPECT_EQ(browser.current(), 300u);
    browser.press("btSingleInc");
    ASSERT_GE(pads.size(), 2u);
    EXPECT_EQ(browser.current(), pads[1]);

    // Clearing the search shows the page that holds the current single; for example, 75 shows page
    // 64.
    browser.type("searchSingle", "");
    EXPECT_EQ(browser.editor->initView<CTextEdit>("searchSingle")->getText(), "");
    browser.expectPage(pads[1] / 32 * 32);
    EXPECT_NE(browser.title(), "SEARCH RESULT");
    for (const char* button : {"btBankImport", "btBankExport", "btBankReset", "btSingleImport"})
    {
        EXPECT_FALSE(browser.captionGrey(button));
        EXPECT_TRUE(browser.view<CKickButton>(button)->getMouseEnabled());
    }
}

TEST(PatchBrowser, ASearchWithoutMatchShowsEmptyLabelsThatDoNothing)
{
    Browser browser;
    browser.plugin.setSingle(5);
    browser.type("searchSingle", "qqzzxq");
    for (uint32_t k = 0; k < uiSingles::PageSize; ++k)
        EXPECT_EQ(browser.label(k)->getText(), "");
    // A click on an empty label, the − and + buttons and page turning all leave position 5
    // selected and keep the search.
    browser.click(browser.label(3));
    browser.press("btSingleDec");
    browser.press("btSingleInc");
    browser.press("btBankInc");
    EXPECT_EQ(browser.current(), 5u);
    EXPECT_EQ(browser.title(), "SEARCH RESULT");
}

TEST(PatchBrowser, AnEditedSingleIsMarkedUntilItIsReset)
{
    Browser browser;
    browser.click(browser.label(2));
    const zulib::Single factory = browser.single(2);
    // An unmodified single cannot be reset.
    EXPECT_FALSE(browser.view<CKickButton>("btSingleReset")->getMouseEnabled());
    EXPECT_TRUE(browser.captionGrey("btSingleReset"));

    // The store comes from the host's side, yet it marks the label with "*" and enables the reset.
    browser.store(2, renamed(factory, "Edited"));
    browser.frame()->idle();
    EXPECT_EQ(browser.label(2)->getText(), zulib::Engine::storageLocationName(2) + " Edited*");
    EXPECT_TRUE(browser.view<CKickButton>("btSingleReset")->getMouseEnabled());
    EXPECT_FALSE(browser.captionGrey("btSingleReset"));

    // No keeps the edit, and so does a question nobody can be asked.
    {
        ScriptedDialogs dialogs({"no"});
        browser.press("btSingleReset");
        ASSERT_TRUE(browser.idleUntilDialogsClosed());
        ASSERT_EQ(dialogs.messages().size(), 1u);
        std::string name = factory.name;
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        // The question names the factory location of position 2 (IA-3) and the factory name with
        // its padding removed.
        EXPECT_EQ(
            dialogs.messages()[0],
            "Do you want to reset the selected Single to factory defaults? Factory Preset is:\n\nZu Int - "
            "IA-3 " +
                name);
        EXPECT_EQ(std::string(browser.single(2).name).substr(0, 6), "Edited");
    }
    {
        NoDialogProgram none;
        browser.press("btSingleReset");
        browser.idleUntilDialogsClosed();
        // The reset is never asked, so the edit stays.
        EXPECT_EQ(std::string(browser.single(2).name).substr(0, 6), "Edited");
    }
    ScriptedDialogs dialogs({"yes"});
    browser.press("btSingleReset");
    ASSERT_TRUE(browser.idleUntilDialogsClosed());
    // "yes" restores the factory single, removes the mark and disables the reset again.
    EXPECT_EQ(browser.single(2), factory);
    EXPECT_EQ(browser.label(2)->getText(), browser.expectedText(2));
    EXPECT_NE(browser.label(2)->getText().back(), '*');
    EXPECT_FALSE(browser.view<CKickButton>("btSingleReset")->getMouseEnabled());
}

TEST(PatchBrowser, PageResetAsksAndRestoresTheWholePage)
{
    Browser browser;
    // Page 1 holds position 33; position 70 is on page 2.
    browser.press("btBankInc");
    const zulib::Single factory33 = browser.single(33);
    const zulib::Single factory70 = browser.single(70);
    browser.store(33, renamed(factory33, "Mine"));
    browser.store(70, renamed(factory70, "Other page"));

    ScriptedDialogs dialogs({"no", "yes"});
    browser.press("btBankReset");
    ASSERT_TRUE(browser.idleUntilDialogsClosed());
    // The first answer, "no", keeps the edit; the second press is answered "yes".
    EXPECT_NE(browser.single(33), factory33);
    browser.press("btBankReset");
    ASSERT_TRUE(browser.idleUntilDialogsClosed());
    EXPECT_EQ(browser.single(33), factory33);
    // Only the displayed page is restored, and the browser stays on page 1.
    EXPECT_NE(browser.single(70), factory70);
    EXPECT_EQ(dialogs.messages().back(),
              "Do you want to reset the selected page to factory defaults? This will "
              "discard all edits to 32 Singles!");
    browser.expectPage(32);
}
