// MIDI learn through the real editor on a real core: a right click on a knob, menu or key opens
// the controller menu; learning binds the next controller that moves (the LCD names both), a
// reserved controller is refused on the LCD, forgetting unbinds, the marks show over the bound
// controls of the page shown, and what a learned controller moves is shown but is no edit step.

#include "EditorFixture.h"
#include "MidiEventBuilders.h"
#include "platform/vstgui/MenuPopup.h"
#include "zueditor/uiDisplay.h"
#include "zueditor/uiLearnMarks.h"
#include "zueditor/uiMidiLearn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using namespace VSTGUI;
using namespace editortest;

namespace
{
struct Learn : OpenEditor
{
    explicit Learn(const EditorRect& rect = {0, 0, 2560, 1440}) : OpenEditor(rect)
    {
        // With edit mode on, marks show over the source knobs as well. The marks test shows that
        // switching it off hides the knob's mark while the mute's stays.
        editor->setEditMode(true);
    }

    // Each LCD line comes back padded to 16 characters, so the tests compare against strings like
    // "CC 74 >         ".
    std::string lcd(size_t line) const { return editor->getDisplay()->lineText(line); }
    // The learn view is reached through the editor on every call, so the reference stays valid
    // across page changes.
    uiMidiLearn& learn() const { return *editor->getMidiLearn(); }
    const std::vector<uiLearnMarks::Mark>& marks() const { return learn().getMarks()->marks(); }

    // A right click on the view: the controller menu opens.
    void rightClick(const CView* view) const
    {
        const CPoint at = centreOf(view);
        // A press and release at the view's centre with the right button, with no move between
        // them, so the control takes no drag.
        frame()->onPlatformMouseDown(at, kRButton);
        frame()->onPlatformMouseUp(at, 0);
        // The idle lets the frame finish what the click set off before the caller asserts on the
        // popup.
        frame()->idle();
    }
    // Picks entry index of the open popup with the mouse.
    void pick(int32_t index) const
    {
        // The assertion returns from this helper only, so the calling test goes on after a failed
        // pick.
        ASSERT_TRUE(frame()->isMenuPopupOpen());
        const CRect bounds = frame()->getMenuPopupBounds();
        // The pointer goes 30 pixels in from the popup's left edge. Vertically it sits 4 pixels
        // plus the padding plus (index + 0.5) item heights below the top. Index 1, for example,
        // lands in the middle of the second row.
        const CPoint at{bounds.left + 30,
                        bounds.top + 4 + MenuPopup::kPadding + (index + 0.5) * MenuPopup::kItemHeight};
        // The move comes before the press, as a real pointer reaches the entry before it clicks.
        frame()->onPlatformMouseMoved(at, 0);
        frame()->onPlatformMouseDown(at, kLButton);
        frame()->onPlatformMouseUp(at, 0);
        frame()->idle();
    }
    // A controller from the host's MIDI input, in a block, then the editor's idle.
    void controller(uint8_t number, uint8_t value)
    {
        // 0xB0 is the MIDI control change status on the first channel, carrying the controller
        // number and value.
        plugin.addMidiEvent(testsupport::shortEvent(0xB0, number, value, 10));
        std::vector<float> left(64), right(64);
        float* outputs[2] = {left.data(), right.data()};
        // Only a processed block hands the event to the core; 64 frames are enough, and the audio
        // is thrown away.
        plugin.process(outputs, 64);
        // Core changes reach the editor only through applyPendingChanges, and the idle then
        // redraws the frame.
        editor->applyPendingChanges();
        frame()->idle();
    }
    // The mark that lies over view, or null.
    // The window's root view, whose coordinates the marks use, to the window.
    CGraphicsTransform rootToWindow() const
    {
        // The root view is the frame's first child. Mark rectangles are in its content
        // coordinates, so the content-to-parent step is needed on top of its global transform.
        auto* root = dynamic_cast<CViewContainer*>(frame()->getView(0));
        return root->getGlobalTransform() * root->getContentToParentTransform();
    }
    const uiLearnMarks::Mark* markOver(const CView* view) const
    {
        // The view's rectangle is brought into root content coordinates, and tagRect turns it into
        // the rectangle its tag would take.
        const CRect expected = uiLearnMarks::tagRect(
            (rootToWindow().inverse() * view->getGlobalTransform()).transformed(view->getViewSize()));
        for (const uiLearnMarks::Mark& mark : marks())
        {
            // Marks are matched by their top-left corner within half a pixel, which tolerates
            // rounding at zooms other than 1.
            if (std::abs(mark.rect.left - expected.left) < 0.5 &&
                std::abs(mark.rect.top - expected.top) < 0.5)
                return &mark;
        }
        return nullptr;
    }
};
} // namespace

TEST(MidiLearnInEditor, ARightClickLearnsTheNextControllerAndTheLcdNamesIt)
{
    Learn l;
    l.editor->selectSource(0);
    // The envelope level is read before the right click, to prove below that the click turned
    // nothing.
    const uint32_t id = parameterIdOf("Param_SourceS1EnvLevel");
    auto* knob = l.view<CAnimKnob>("Param_SourceS1EnvLevel");
    ASSERT_NE(knob, nullptr);
    const float before = l.plugin.getParameter(id);

    l.rightClick(knob);
    ASSERT_TRUE(l.frame()->isMenuPopupOpen());
    COptionMenu* menu = l.learn().getMenu();
    ASSERT_NE(menu, nullptr);
    // The menu holds three entries: entry 0 is a title naming the parameter, then learn, then
    // forget.
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_EQ(menu->getEntry(0)->getTitle(), "S1 ENV LEVEL");
    EXPECT_EQ(menu->getEntry(uiMidiLearn::kLearnIndex)->getTitle(), "Learn MIDI controller");
    EXPECT_EQ(menu->getEntry(uiMidiLearn::kForgetIndex)->getTitle(), "Forget controller");
    EXPECT_FALSE(menu->getEntry(uiMidiLearn::kForgetIndex)->isEnabled()) << "nothing to forget yet";
    EXPECT_FLOAT_EQ(l.plugin.getParameter(id), before) << "the right click turned nothing";

    l.pick(uiMidiLearn::kLearnIndex);
    EXPECT_FALSE(l.frame()->isMenuPopupOpen());
    // Picking learn arms the core for this parameter; the LCD shows the prompt and a "?" mark
    // waits over the knob.
    EXPECT_EQ(l.plugin.getLearningParameter(), static_cast<int32_t>(id));
    EXPECT_EQ(l.lcd(0), "MOVE CONTROLLER ");
    EXPECT_EQ(l.lcd(1), "S1 ENV LEVEL    ");
    const uiLearnMarks::Mark* waiting = l.markOver(knob);
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->waiting);
    EXPECT_EQ(waiting->text, "?");

    // The first controller to move both binds and sets the parameter. A value of 0 gives exactly
    // 0.0.
    l.controller(74, 0);
    EXPECT_EQ(l.lcd(0), "CC 74 >         ");
    EXPECT_EQ(l.lcd(1), "S1 ENV LEVEL    ");
    EXPECT_EQ(l.plugin.getParameter(id), 0.0f);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.0f) << "the knob follows the controller";
    const uiLearnMarks::Mark* bound = l.markOver(knob);
    ASSERT_NE(bound, nullptr);
    EXPECT_FALSE(bound->waiting);
    EXPECT_EQ(bound->text, "74");
    // The waiting "?" mark is replaced, not joined, by the bound mark.
    EXPECT_EQ(l.marks().size(), 1u);

    l.controller(74, 127);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 1.0f);
    // Values moved by a controller bypass the editor's undo history and the host's edit recording.
    EXPECT_EQ(l.editor->getHistory().size(), 0u) << "a controller's move is no step of the editor";
    EXPECT_TRUE(l.glue.edits.empty()) << "nor an edit the host records";
}

TEST(MidiLearnInEditor, ReservedControllersAreRefusedOnTheLcdAndTheMenuWaitsOn)
{
    Learn l;
    l.editor->showCommonPage();
    const uint32_t id = parameterIdOf("Param_PolyMode");
    auto* menu = l.view<COptionMenu>("Param_PolyMode");
    ASSERT_NE(menu, nullptr);
    l.rightClick(menu);
    l.pick(uiMidiLearn::kLearnIndex);
    // The popup is closed after the pick, so the right click did not also open the option menu's
    // own list.
    EXPECT_FALSE(l.frame()->isMenuPopupOpen()) << "the right click opened no pick of the menu itself";

    l.controller(7, 90);
    // CC 7 and CC 121 are refused. The LCD wording differs, so each fits 16 characters: "CC 7 IS
    // RESERVED" and "CC 121 RESERVED ".
    EXPECT_EQ(l.lcd(0), "CC 7 IS RESERVED");
    EXPECT_EQ(l.lcd(1), "COMMON POLY MODE");
    l.controller(121, 0);
    EXPECT_EQ(l.lcd(0), "CC 121 RESERVED ");
    // After a refusal the parameter is still the one being learned, so the next controller can
    // bind.
    EXPECT_EQ(l.plugin.getLearningParameter(), static_cast<int32_t>(id));

    l.controller(75, 127);
    EXPECT_EQ(l.plugin.getControllers().controllerOf(static_cast<int>(id)), 75);
    EXPECT_EQ(l.lcd(0), "CC 75 >         ");
    EXPECT_EQ(l.lcd(1), "COMMON POLY MODE");
    // Controller value 127 sets the poly mode menu to index 2.
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    ASSERT_NE(l.markOver(menu), nullptr);
}

TEST(MidiLearnInEditor, ForgettingUnbindsAndRelearningMovesTheController)
{
    Learn l;
    l.editor->selectSource(0);
    const uint32_t level = parameterIdOf("Param_SourceS1EnvLevel");
    const uint32_t keyTrack = parameterIdOf("Param_SourceS1KeyTrack");
    auto* knob = l.view<CAnimKnob>("Param_SourceS1EnvLevel");
    auto* key = l.view<CKickButton>("Param_SourceS1KeyTrack");
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(key, nullptr);
    // Learning is started through the API here, without the menu, and controller 74 then binds the
    // level.
    l.learn().learn(level);
    l.controller(74, 64);

    // Learning controller 74 for the key moves it there; a right click does not press the key.
    const float keyBefore = l.plugin.getParameter(keyTrack);
    l.rightClick(key);
    EXPECT_EQ(l.plugin.getParameter(keyTrack), keyBefore);
    l.pick(uiMidiLearn::kLearnIndex);
    // The opposite extreme of the key's current value is sent, so a change proves that controller
    // 74 now drives the key.
    l.controller(74, keyBefore > 0.5f ? 0 : 127);
    EXPECT_NE(l.plugin.getParameter(keyTrack), keyBefore);
    // A controller binds one parameter at a time. Relearning 74 for the key unbinds the level,
    // which reports -1, and its mark goes.
    EXPECT_EQ(l.plugin.getControllers().controllerOf(static_cast<int>(level)), -1);
    EXPECT_EQ(l.markOver(knob), nullptr);
    ASSERT_NE(l.markOver(key), nullptr);

    l.rightClick(key);
    ASSERT_NE(l.learn().getMenu(), nullptr);
    // The title of a bound control's menu adds its controller after a colon.
    EXPECT_EQ(l.learn().getMenu()->getEntry(0)->getTitle(), "S1 KEYTRACK: CC 74");
    EXPECT_TRUE(l.learn().getMenu()->getEntry(uiMidiLearn::kForgetIndex)->isEnabled());
    l.pick(uiMidiLearn::kForgetIndex);
    EXPECT_TRUE(l.plugin.getControllers().empty());
    EXPECT_EQ(l.lcd(0), "CC 74 FORGOTTEN ");
    EXPECT_TRUE(l.marks().empty());
    const float now = l.plugin.getParameter(keyTrack);
    l.controller(74, now > 0.5f ? 0 : 127);
    // After forgetting, controller 74 moves nothing, even at the opposite extreme.
    EXPECT_EQ(l.plugin.getParameter(keyTrack), now);
}

TEST(MidiLearnInEditor, MarksShowOnlyOverTheControlsOfThePageShown)
{
    Learn l;
    l.editor->selectSource(0);
    auto* knob = l.view<CAnimKnob>("Param_SourceS1EnvLevel");
    auto* mute = l.view<CKickButton>("Param_SourceS2Mute");
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(mute, nullptr);
    l.learn().learn(parameterIdOf("Param_SourceS1EnvLevel"));
    l.controller(80, 100);
    l.learn().learn(parameterIdOf("Param_SourceS2Mute"));
    l.controller(81, 0);
    EXPECT_NE(l.markOver(knob), nullptr);
    EXPECT_NE(l.markOver(mute), nullptr);

    // Only one mark is left, the mute's, because the knob now shows S2's unbound level.
    l.editor->selectSource(1); // the same knob serves S2 now, which has no controller
    EXPECT_EQ(l.markOver(knob), nullptr);
    EXPECT_EQ(l.marks().size(), 1u);
    l.editor->selectSource(0);
    EXPECT_NE(l.markOver(knob), nullptr);
    l.editor->setEditMode(false); // the mutes stay in sight
    EXPECT_EQ(l.markOver(knob), nullptr);
    EXPECT_NE(l.markOver(mute), nullptr);

    // A restored state brings its own controllers: none here.
    std::vector<uint8_t> chunk;
    // A fresh plugin on the same core host gives a default state with no controllers. Loading it
    // clears the bindings and so the marks.
    zulib::Plugin fresh(l.coreHost);
    ASSERT_TRUE(fresh.getState(chunk, false));
    ASSERT_TRUE(l.plugin.setState(chunk, false));
    l.editor->applyPendingChanges();
    EXPECT_TRUE(l.marks().empty());
}

TEST(MidiLearnInEditor, TagsAndLcdTextDrawAtBothZooms)
{
    // The pictures stay in the build for review: build/screenshots/editor-learn-*.png.
    const std::string directory = std::string(ORVO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(directory);
    for (const EditorRect& rect : {EditorRect{0, 0, 2560, 1440}, EditorRect{0, 0, 1024, 576}})
    {
        Learn l(rect);
        // The width names the screenshots and the trace: 2560 at full size and 1024 at the smaller
        // zoom.
        const std::string zoom = std::to_string(static_cast<int>(rect.right));
        SCOPED_TRACE(zoom);
        l.editor->selectSource(0);
        l.learn().learn(parameterIdOf("Param_SourceS1Wave"));
        l.controller(21, 40);
        l.learn().learn(parameterIdOf("Param_SourceS2Mute"));
        l.controller(102, 0);
        l.learn().learn(parameterIdOf("Param_SourceS1EnvAttack"));
        l.controller(74, 30);
        l.learn().learn(parameterIdOf("Param_SourceS1EnvLevel")); // waits
        l.controller(7, 100);                                     // refused: the LCD says so
        EXPECT_EQ(l.lcd(0), "CC 7 IS RESERVED");
        // There are four marks: three bound controls and the level's waiting "?", which a refused
        // CC 7 leaves waiting.
        EXPECT_EQ(l.marks().size(), 4u);
        EXPECT_TRUE(l.frame()->writePng(directory + "/editor-learn-source-" + zoom + ".png"));
        l.controller(75, 127);
        EXPECT_EQ(l.lcd(0), "CC 75 >         ");
        EXPECT_TRUE(l.frame()->writePng(directory + "/editor-learn-lcd-" + zoom + ".png"));

        // Amber inside every bound control's tag, beside its number.
        for (const uiLearnMarks::Mark& mark : l.marks())
        {
            // The sample point is 8 pixels inside the tag's left edge at half its height, taken
            // from root coordinates to window pixels.
            const CPoint inside = l.rootToWindow().transformed(
                CPoint(mark.rect.left + 8, mark.rect.top + mark.rect.getHeight() / 2));
            const CColor colour = pixelAt(l.frame(), static_cast<int>(inside.x), static_cast<int>(inside.y));
            // Amber means strong red, moderate green and little blue; the mark text in the message
            // names the failing tag.
            EXPECT_GT(colour.red, 200) << mark.text;
            EXPECT_GT(colour.green, 120) << mark.text;
            EXPECT_LT(colour.blue, 80) << mark.text;
        }
        // The menu of a bound control names its controller.
        l.rightClick(l.view<CAnimKnob>("Param_SourceS1EnvAttack"));
        ASSERT_TRUE(l.frame()->isMenuPopupOpen());
        EXPECT_EQ(l.learn().getMenu()->getEntry(0)->getTitle(), "S1 ENV ATTACK: CC 74");
        EXPECT_TRUE(l.frame()->writePng(directory + "/editor-learn-menu-" + zoom + ".png"));
    }
}
