// Option menus: entries, titles and submenus, the pick through the popup drawn inside the frame
// (last chosen submenu and index), the pre- and post-popup calls around the pick, closing by
// Escape or a click outside, and scrolling of menus taller than the window.

#include "ToolkitFixture.h"
#include "platform/vstgui/MenuPopup.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace toolkittest;

namespace
{
// Every callback writes to the borrowed log, so the test can check where the pick's "changed"
// falls between the two popup calls. The pre entry records the entry count at that moment, which
// is the menu as the popup will show it.
struct OrderListener : IOptionMenuListener
{
    // The log is not owned. In MenuFixture, `log` is declared before `order`, so it is built first
    // and destroyed after the listener.
    std::vector<std::string>* log;
    explicit OrderListener(std::vector<std::string>* target) : log(target) {}
    void onOptionMenuPrePopup(COptionMenu* menu) override
    {
        log->push_back("pre " + std::to_string(menu->getNbEntries()));
    }
    void onOptionMenuPostPopup(COptionMenu*) override { log->push_back("post"); }
};

// Members are destroyed in reverse order, so `order` goes before `window`. The menu stays in the
// frame until the window's destructor runs, which is why the destructor must unregister `order`
// first.
struct MenuFixture
{
    OffscreenFrame window{{0, 0, 800, 600}};
    std::vector<std::string> log;
    RecordingListener listener;
    COptionMenu* menu = new COptionMenu({100, 100, 300, 130}, &listener, 9);
    OrderListener order{&log};

    MenuFixture()
    {
        // The change handler writes to the same log as OrderListener, so one vector holds the
        // whole sequence of calls.
        listener.onChange = [this](CControl*) { log.push_back("changed"); };
        menu->registerOptionMenuListener(&order);
        window.frame->addView(menu);
    }
    ~MenuFixture()
    {
        // A test that removes the menu unregisters the listener itself and sets the pointer to
        // null, so this step is skipped.
        if (menu != nullptr)
            menu->unregisterOptionMenuListener(&order);
    }

    // Window centre of entry index of popup column `column` (0 root), from the popup's layout.
    CPoint entryPoint(int column, int index, double columnLeft) const
    {
        // The y value is the centre of row `index`, counted below the popup's top inset and
        // padding. For example, index 2 lies 2.5 item heights below the first row's top. The x
        // value is 30 pixels into the column.
        const CRect bounds = window.frame->getMenuPopupBounds();
        (void)column;
        return {columnLeft + 30,
                bounds.top + 4 + MenuPopup::kPadding + (index + 0.5) * MenuPopup::kItemHeight};
    }
};

// Each entry's tag equals its value, so a tag shows which entry was picked. For example,
// submenuOf(12, 23) holds 12 entries, and index 2 carries tag 14. The caller adds the submenu and
// then drops its own reference with forget.
COptionMenu* submenuOf(int from, int to)
{
    auto* sub = new COptionMenu;
    for (int v = from; v <= to; ++v)
    {
        CMenuItem* item = sub->addEntry("value " + std::to_string(v));
        item->setTag(v);
    }
    return sub;
}
} // namespace

TEST(OptionMenu, ValueIsTheCurrentIndexAndNormalizedValuesRoundToEntries)
{
    COptionMenu menu({0, 0, 100, 20});
    for (int i = 0; i < 8; ++i)
        menu.addEntry("entry " + std::to_string(i));
    EXPECT_FLOAT_EQ(menu.getMax(), 7.f);
    // A parameter's normalized value of 3/7 computed in float must show entry 3, not 2.
    menu.setValueNormalized(3.f * (1.f / 7.f));
    EXPECT_EQ(menu.getCurrentIndex(), 3);
    EXPECT_EQ(menu.getDisplayText(), "entry 3");
    menu.setCurrent(7);
    EXPECT_FLOAT_EQ(menu.getValueNormalized(), 1.f);
    // With 8 entries the highest index is 7, so index 8 is refused.
    EXPECT_FALSE(menu.setCurrent(8));
    EXPECT_TRUE(menu.removeEntry(0));
    EXPECT_EQ(menu.getNbEntries(), 7);
    // After one removal only indices 0 to 6 remain.
    EXPECT_FALSE(menu.removeEntry(7));
}

TEST(OptionMenu, PickInRootMenuSetsValueBetweenPreAndPostPopup)
{
    MenuFixture f;
    f.menu->addEntry("Title", -1, CMenuItem::kTitle);
    f.menu->addEntry("one");
    f.menu->addEntry("two");
    // The click lands inside the menu's rect (100..300 × 100..130), which opens the popup.
    f.window.click(150, 115);
    ASSERT_TRUE(f.window.frame->isMenuPopupOpen());
    f.window.frame->idle(); // the popup is drawn
    const double left = f.window.frame->getMenuPopupBounds().left + 4;

    // A title cannot be picked; the popup stays open.
    const CPoint title = f.entryPoint(0, 0, left);
    f.window.click(title.x, title.y);
    EXPECT_TRUE(f.window.frame->isMenuPopupOpen());

    // Row 2 is "two", because the title takes row 0.
    const CPoint two = f.entryPoint(0, 2, left);
    f.window.move(two.x, two.y, 0);
    f.window.click(two.x, two.y);
    EXPECT_FALSE(f.window.frame->isMenuPopupOpen());
    // The count of 3 includes the title. The value changes after the pre call and before the post
    // call.
    EXPECT_EQ(f.log, (std::vector<std::string>{"pre 3", "changed", "post"}));
    EXPECT_EQ(f.menu->getCurrentIndex(), 2);
    // The index starts at -5 so the check proves getLastItemMenu overwrote it.
    int32_t index = -5;
    EXPECT_EQ(f.menu->getLastItemMenu(index), f.menu);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(f.listener.events, (std::vector<std::string>{"begin", "changed", "end"}));
}

TEST(OptionMenu, SubmenuOpensOnHoverAndItsPickIsTheLastChosenEntry)
{
    MenuFixture f;
    f.menu->addEntry("Group", -1, CMenuItem::kTitle);
    COptionMenu* low = submenuOf(0, 11);
    COptionMenu* high = submenuOf(12, 23);
    f.menu->addEntry(low, "Low");
    f.menu->addEntry(high, "High");
    // The test gives up its references here, yet it still compares `high` and reads entries
    // through `picked` below. This relies on the root menu keeping the submenus alive.
    low->forget();
    high->forget();
    f.window.click(150, 115);
    const CRect rootBounds = f.window.frame->getMenuPopupBounds();
    const double left = rootBounds.left + 4;
    // Root row 2 is "High": the title is row 0 and "Low" is row 1.
    const CPoint highEntry = f.entryPoint(0, 2, left);
    f.window.move(highEntry.x, highEntry.y, 0);
    const CRect withSubmenu = f.window.frame->getMenuPopupBounds();
    EXPECT_GT(withSubmenu.right, rootBounds.right) << "the submenu opened beside the root";

    // Third entry of "High": its column starts at the hovered row.
    const double subLeft = rootBounds.right - 4 - 2 + 4;
    // Subtracting half an item height from the hovered row's centre gives that row's top. The
    // submenu's first row lines up with it.
    const double rowTop = highEntry.y - MenuPopup::kItemHeight / 2;
    const CPoint third{subLeft + 30, rowTop + (2 + 0.5) * MenuPopup::kItemHeight};
    f.window.move(third.x, third.y, 0);
    f.window.click(third.x, third.y);
    ASSERT_FALSE(f.window.frame->isMenuPopupOpen());
    int32_t index = -1;
    COptionMenu* picked = f.menu->getLastItemMenu(index);
    ASSERT_EQ(picked, high);
    EXPECT_EQ(index, 2);
    // The tag is 12 + 2 = 14, because "High" starts at value 12.
    EXPECT_EQ(picked->getEntry(index)->getTag(), 14);
    EXPECT_EQ(f.menu->getCurrentIndex(), 0) << "a submenu pick leaves the root's value";
    // A submenu pick still reports one "changed" between pre and post, even though the root's
    // index stays 0.
    EXPECT_EQ(f.log, (std::vector<std::string>{"pre 3", "changed", "post"}));
}

TEST(OptionMenu, AMenuOutsideTheTreeOpensAtAPointAsAContextMenu)
{
    OffscreenFrame window{{0, 0, 800, 600}};
    RecordingListener listener;
    // The menu has an empty rect and is never added to the frame. popup() places it at the given
    // point instead.
    auto menu = owned(new COptionMenu(CRect(), &listener));
    menu->addEntry("Title", -1, CMenuItem::kTitle);
    menu->addEntry("one");
    menu->addEntry("two");
    ASSERT_TRUE(menu->popup(window.frame, CPoint(300, 200)));
    ASSERT_TRUE(window.frame->isMenuPopupOpen());
    const CRect bounds = window.frame->getMenuPopupBounds();
    EXPECT_NEAR(bounds.left, 300, 8);
    EXPECT_NEAR(bounds.top, 200, 8);
    // While the first popup is open, a second one is refused.
    EXPECT_FALSE(menu->popup(window.frame, CPoint(10, 10))) << "one popup at a time";
    // At 2.5 item heights the point is the middle of row 2, "two", with the title in row 0.
    const double y = bounds.top + 4 + MenuPopup::kPadding + 2.5 * MenuPopup::kItemHeight;
    window.move(bounds.left + 30, y, 0);
    window.click(bounds.left + 30, y);
    EXPECT_FALSE(window.frame->isMenuPopupOpen());
    EXPECT_EQ(menu->getLastResult(), 2);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin", "changed", "end"}));
    // Without a frame there is nothing to open in, so popup() returns false.
    EXPECT_FALSE(menu->popup(nullptr, CPoint(10, 10)));
}

TEST(OptionMenu, EscapeOrAClickOutsideClosesWithoutPick)
{
    MenuFixture f;
    f.menu->addEntry("one");
    f.menu->addEntry("two");
    // The current index is set beforehand so the test can show that closing without a pick leaves
    // it at 1.
    f.menu->setCurrent(1);
    f.window.click(150, 115);
    f.window.key(VKEY_ESCAPE);
    EXPECT_FALSE(f.window.frame->isMenuPopupOpen());
    f.window.click(150, 115);
    // This point lies outside both the popup and the menu's own rect.
    f.window.click(790, 590);
    EXPECT_FALSE(f.window.frame->isMenuPopupOpen());
    // Each close without a pick still gets both the pre and the post call, but no "changed".
    EXPECT_EQ(f.log, (std::vector<std::string>{"pre 2", "post", "pre 2", "post"}));
    EXPECT_EQ(f.menu->getCurrentIndex(), 1);
    int32_t index = 0;
    // With no pick there is no menu to return, and the index comes back as -1.
    EXPECT_EQ(f.menu->getLastItemMenu(index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST(OptionMenu, PrePopupListenerMayRemoveTheShownEntryAndPostPutsItBack)
{
    // The pattern of a menu that shows a value living in a submenu: an extra first entry.
    struct TextEntry : IOptionMenuListener
    {
        // The flag stops a second pre call from removing another entry while the shown entry is
        // already gone.
        bool has = true;
        void onOptionMenuPrePopup(COptionMenu* menu) override
        {
            if (has)
                menu->removeEntry(0);
            has = false;
        }
        void onOptionMenuPostPopup(COptionMenu* menu) override
        {
            // The entry goes back at index 0 and is made current, so the closed menu displays it
            // again.
            menu->addEntry("shown", 0);
            menu->setCurrent(0);
            has = true;
        }
    } text;
    MenuFixture f;
    f.menu->addEntry("shown");
    COptionMenu* sub = submenuOf(0, 3);
    f.menu->addEntry(sub, "Sub");
    sub->forget();
    f.menu->registerOptionMenuListener(&text);
    f.window.click(150, 115);
    // While the popup is open, only the "Sub" entry remains.
    EXPECT_EQ(f.menu->getNbEntries(), 1);
    f.window.key(VKEY_ESCAPE);
    EXPECT_EQ(f.menu->getNbEntries(), 2);
    EXPECT_EQ(f.menu->getDisplayText(), "shown");
    f.menu->unregisterOptionMenuListener(&text);
}

TEST(OptionMenu, KeysWalkTheEntriesAndOpenSubmenus)
{
    MenuFixture f;
    f.menu->addEntry("Title", -1, CMenuItem::kTitle);
    COptionMenu* sub = submenuOf(40, 45);
    f.menu->addEntry(sub, "Sub");
    sub->forget();
    f.menu->addEntry("plain");
    f.window.click(150, 115);
    f.window.key(VKEY_DOWN);  // skips the title: "Sub"
    f.window.key(VKEY_RIGHT); // opens it, first entry
    f.window.key(VKEY_DOWN);  // second entry
    f.window.key(VKEY_RETURN);
    int32_t index = -1;
    COptionMenu* picked = f.menu->getLastItemMenu(index);
    ASSERT_EQ(picked, sub);
    // The second entry of a 40..45 submenu carries tag 41.
    EXPECT_EQ(picked->getEntry(index)->getTag(), 41);
}

TEST(OptionMenu, MenusTallerThanTheWindowScroll)
{
    MenuFixture f;
    for (int i = 0; i < 100; ++i)
        f.menu->addEntry("entry " + std::to_string(i));
    f.window.click(150, 115);
    const CRect bounds = f.window.frame->getMenuPopupBounds();
    // However many entries there are, the popup's height stays within the 600-pixel window plus 8.
    EXPECT_LE(bounds.getHeight(), 600 + 8);
    // Scroll to the end with the wheel, then pick the last visible row.
    for (int i = 0; i < 40; ++i)
        f.window.frame->onPlatformMouseWheel({bounds.left + 30, 300}, kMouseWheelAxisY, -1.f, 0);
    // Rows start below the scroll-up row; 24 rows fit, the last one shows entry 99.
    const double lastRow = bounds.top + 4 + MenuPopup::kPadding + MenuPopup::kItemHeight * (1 + 23.5);
    f.window.click(bounds.left + 40, lastRow);
    EXPECT_FALSE(f.window.frame->isMenuPopupOpen());
    // After 40 wheel steps, the last visible row is the final entry, index 99.
    EXPECT_EQ(f.menu->getCurrentIndex(), 99);
}

TEST(OptionMenu, RemovingTheMenuWhileItsPopupIsOpenClosesThePopup)
{
    MenuFixture f;
    f.menu->addEntry("one");
    f.window.click(150, 115);
    // The listener is unregistered and the pointer nulled, so the fixture's destructor does not
    // touch the removed menu.
    f.menu->unregisterOptionMenuListener(&f.order);
    f.window.frame->removeView(f.menu);
    f.menu = nullptr;
    EXPECT_FALSE(f.window.frame->isMenuPopupOpen());
    // An idle pass after the removal must run without the removed menu or its popup.
    f.window.frame->idle();
}
