// The VST 2.4 editor binding without a display: the rectangle before and after a frame exists,
// idle before open and after close, keys passed to the frame as the host sends them, edit
// gestures reaching the host, the resize handshake and the shared knob mode.

#include "BuildingEditor.h"
#include "ToolkitFixture.h"
#include "platform/vst24/AudioEffectX.h"
#include "platform/vstgui/editor/AEffGUIEditor.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace toolkittest;

namespace
{
// The host callback is a plain function, so it reports through these globals, which SetUp resets
// before every test.
std::vector<std::string> g_requests;
bool g_canSizeWindow = true;
bool g_sizeWindowAnswer = true;

// CanDo answers 1 only for "sizeWindow", and only while g_canSizeWindow is set. SizeWindow records
// width by height from index and value and answers g_sizeWindowAnswer. The edit requests record
// the tag, and every other request answers 0.
intptr_t VST24_CALLBACK host(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    switch (static_cast<vst24::HostRequest>(opcode))
    {
    case vst24::HostRequest::CanDo:
        return g_canSizeWindow && std::string(static_cast<const char*>(ptr)) == "sizeWindow" ? 1 : 0;
    case vst24::HostRequest::SizeWindow:
        g_requests.push_back("sizeWindow " + std::to_string(index) + "x" + std::to_string(value));
        return g_sizeWindowAnswer ? 1 : 0;
    case vst24::HostRequest::BeginEdit:
        g_requests.push_back("beginEdit " + std::to_string(index));
        return 1;
    case vst24::HostRequest::EndEdit:
        g_requests.push_back("endEdit " + std::to_string(index));
        return 1;
    default:
        return 0;
    }
}

// An offscreen editor with one kick button (tag 12) and one text field.
struct OffscreenEditor : BuildingEditor
{
    CTextEdit* edit = nullptr;
    explicit OffscreenEditor(AudioEffect* effect)
        : BuildingEditor(effect, PlatformType::kOffscreen, {0, 0, 400, 300})
    {
        build = [this](CFrame* frame)
        {
            frame->addView(new CKickButton({0, 0, 100, 50}, nullptr, 12, nullptr));
            edit = new CTextEdit({0, 100, 300, 150}, nullptr, -1, "name");
            frame->addView(edit);
        };
    }
};

struct Effect : AudioEffectX
{
    OffscreenEditor* editor = new OffscreenEditor(this);
    Effect() : AudioEffectX(host, 1, 1) { setEditor(editor); }
};

struct BindingFixture : ::testing::Test
{
    void SetUp() override
    {
        g_requests.clear();
        g_canSizeWindow = true;
        g_sizeWindowAnswer = true;
    }
    Effect effect;
};
} // namespace

// Before open, getRect reports the host rectangle (1024 by 576). Once open it reports the frame's
// 400 by 300, which stays after close. setHostRect clamps to the int16 range and truncates toward
// zero: -1e9 becomes INT16_MIN, 70000 becomes INT16_MAX, and 0.9 and -0.9 both become 0.
TEST_F(BindingFixture, RectangleIsValidBeforeOpenAndFollowsTheFrame)
{
    ERect* rect = nullptr;
    effect.editor->setHostRect({0, 0, 1024, 576});
    ASSERT_TRUE(effect.editor->getRect(&rect));
    EXPECT_EQ(rect->right, 1024);
    EXPECT_EQ(rect->bottom, 576);
    effect.editor->idle(); // before open: nothing happens
    ASSERT_TRUE(effect.editor->open(nullptr));
    effect.editor->getRect(&rect);
    EXPECT_EQ(rect->right, 400);
    EXPECT_EQ(rect->bottom, 300);
    effect.editor->close();
    effect.editor->idle(); // after close: nothing happens
    effect.editor->getRect(&rect);
    EXPECT_EQ(rect->right, 400) << "the last size stays";
    effect.editor->setHostRect({-1e9, 0.9, 70000, -0.9});
    EXPECT_EQ(effect.editor->getHostRect().left, INT16_MIN);
    EXPECT_EQ(effect.editor->getHostRect().top, 0);
    EXPECT_EQ(effect.editor->getHostRect().right, INT16_MAX);
    EXPECT_EQ(effect.editor->getHostRect().bottom, 0);
}

// A click at (50, 25) lands on the kick button with tag 12. A click at (50, 125) falls inside the
// text field's 100 to 150 band and focuses it. Only after that focus do keys count as handled, and
// Return commits the typed "a".
TEST_F(BindingFixture, HeldControlsTellTheHostAndKeysReachTheFocusedField)
{
    effect.editor->open(nullptr);
    CFrame* frame = effect.editor->getFrame();
    frame->onPlatformMouseDown({50, 25}, kLButton);
    frame->onPlatformMouseUp({50, 25}, kLButton);
    EXPECT_EQ(g_requests, (std::vector<std::string>{"beginEdit 12", "endEdit 12"}));

    ::VstKeyCode key{'a', 0, 0};
    EXPECT_FALSE(effect.editor->onKeyDown(key)) << "no field edits: the key is the host's";
    frame->onPlatformMouseDown({50, 125}, kLButton);
    frame->onPlatformMouseUp({50, 125}, kLButton);
    EXPECT_TRUE(effect.editor->onKeyDown(key));
    EXPECT_TRUE(effect.editor->onKeyUp(key));
    ::VstKeyCode enter{0, VKEY_RETURN, 0};
    EXPECT_TRUE(effect.editor->onKeyDown(enter));
    EXPECT_EQ(effect.editor->edit->getText(), "a");
    effect.editor->close();
    EXPECT_FALSE(effect.editor->onKeyDown(key));
}

// The host accepts 800 by 600. When it refuses 200 by 150, the frame keeps 800 by 600. When the
// host cannot size windows, no request is sent at all, and the frame takes the new size anyway, so
// exactly two requests are recorded.
TEST_F(BindingFixture, ResizeHandshakeWithTheHost)
{
    effect.editor->open(nullptr);
    CFrame* frame = effect.editor->getFrame();
    EXPECT_TRUE(frame->setSize(800, 600));
    g_sizeWindowAnswer = false;
    EXPECT_FALSE(frame->setSize(200, 150));
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 800, 600));
    g_canSizeWindow = false;
    EXPECT_TRUE(frame->setSize(200, 150)) << "a host that cannot resize keeps its window; ours follows";
    EXPECT_EQ(g_requests, (std::vector<std::string>{"sizeWindow 800x600", "sizeWindow 200x150"}));
    effect.editor->close();
}

// Setting the mode through one editor is read back through another editor instance, in both
// directions.
TEST_F(BindingFixture, KnobModeIsSharedByAllEditors)
{
    Effect other;
    EXPECT_TRUE(effect.editor->setKnobMode(kRelativCircularMode));
    EXPECT_EQ(other.editor->getKnobMode(), kRelativCircularMode);
    other.editor->setKnobMode(kLinearMode);
    EXPECT_EQ(effect.editor->getKnobMode(), kLinearMode);
}

// Each of three cycles builds a window from an embedded XML and PNG table, adds a submenu, opens
// the menu, edits the field and runs a timer. At zoom 0.5, the menu at design y 50 to 70 spans
// window y 25 to 35, so the click at (20, 30) hits it. The field at y 80 to 100 spans 40 to 50, so
// the click at (20, 45) hits it.
TEST(LeakCheck, OpenDrawAndCloseTheSampleRepeatedly)
{
    // Run under Valgrind by ctest: every cycle must give back everything it took.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        const auto png = makeStripPng(40, 40, 3);
        const std::string xml = R"(<vstgui-ui-description><bitmaps><bitmap name="k" path="k.png"/></bitmaps>
            <templates><template name="T" size="400, 300"><view class="CAnimKnob" size="40, 40" bitmap="k"
            height-of-one-image="40" sub-pixmaps="3"/><view class="COptionMenu" origin="0, 50" size="100, 20"/>
            <view class="CTextEdit" origin="0, 80" size="100, 20" title="x"/></template></templates>
            </vstgui-ui-description>)";
        const std::vector<EmbeddedResource> table = {
            {"gui_generated.xml", reinterpret_cast<const unsigned char*>(xml.data()), xml.size()},
            {"k.png", png.data(), png.size()}};
        auto* description = new UIDescription(table);
        ASSERT_TRUE(description->parse());
        auto* root = dynamic_cast<CViewContainer*>(description->createView("T"));
        // The description is released as soon as the view tree exists, while root is still used
        // for the rest of the cycle.
        description->forget();
        ASSERT_NE(root, nullptr);
        auto* menu = dynamic_cast<COptionMenu*>(root->getView(1));
        auto* sub = new COptionMenu;
        sub->addEntry("inner");
        menu->addEntry(sub, "Sub");
        sub->forget();
        OffscreenFrame window({0, 0, 400, 300});
        window.frame->addView(root);
        window.frame->setZoom(0.5);
        auto* timer = new CVSTGUITimer(
            window.frame, [](CVSTGUITimer*) {}, 10);
        window.click(20, 30); // the menu opens and stays open when the frame goes
        window.frame->idle();
        window.click(20, 45); // the field edits
        window.type("abc");
        window.frame->idle();
        timer->forget();
    }
    // Every timer created during the cycles, including the one above, must be gone by now.
    EXPECT_EQ(CVSTGUITimer::existingTimerCount(), 0u);
}
