// Undo and redo through the real editor on a real core: each kind of gesture is one step, a step
// is applied again through the host's edit path, the LCD names it, switching programs keeps the
// steps meaningful, and what the host or the instrument's messages change is no step.

#include "zueditor/EditHistory.h"
#include "EditorFixture.h"
#include "zueditor/uiDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace VSTGUI;
using namespace editortest;

namespace
{
struct History : OpenEditor
{
    const VstKeyCode undoKey{'z', 0, MODIFIER_COMMAND};
    const VstKeyCode redoKey{'z', 0, MODIFIER_COMMAND | MODIFIER_SHIFT};
    const VstKeyCode redoKeyY{'y', 0, MODIFIER_COMMAND};

    History() { editor->setEditMode(true); }
    // Typed in the window: no view takes it, so the frame hands it to the editor.
    bool press(VstKeyCode key) { return frame()->onPlatformKeyDown(key); }
    std::string lcd(size_t line) const { return editor->getDisplay()->lineText(line); }
    // Turns a knob from grab to release through several values, as a mouse drag does.
    void turn(CControl* knob, std::initializer_list<float> values)
    {
        knob->beginEdit();
        for (float value : values)
        {
            knob->setValueNormalized(value);
            knob->valueChanged();
        }
        knob->endEdit();
    }
};
} // namespace

TEST(EditHistory, KeepsTheNewestStepsAndForgetsWhatWasTakenBackOnANewGesture)
{
    EditHistory history;
    auto step = [](uint32_t n)
    {
        EditStep s;
        s.label = std::to_string(n);
        s.parameters.push_back({0, 0, float(n)});
        return s;
    };
    for (uint32_t n = 0; n < EditHistory::kCapacity + 5; ++n)
        history.push(step(n));
    EXPECT_GE(EditHistory::kCapacity, 100u);
    EXPECT_EQ(history.size(), EditHistory::kCapacity);
    size_t undos = 0;
    std::string last;
    while (const EditStep* s = history.nextUndo())
    {
        last = s->label;
        history.undone();
        ++undos;
    }
    EXPECT_EQ(undos, EditHistory::kCapacity);
    EXPECT_EQ(last, "5"); // the five oldest went
    history.redone();
    history.redone();
    history.push(step(1000));
    EXPECT_EQ(history.nextRedo(), nullptr);
    ASSERT_NE(history.nextUndo(), nullptr);
    EXPECT_EQ(history.nextUndo()->label, "1000");

    // A loaded project replaces the bank: nothing of before can be undone.
    history.forgetSoon();
    EXPECT_EQ(history.nextUndo(), nullptr);
    EXPECT_EQ(history.size(), 0u);
}

TEST(EditHistoryInEditor, AKnobFromGrabToReleaseIsOneStepThatReachesTheHostWhenUndone)
{
    History h;
    h.editor->selectSource(0);
    const uint32_t id = parameterIdOf("Param_SourceS1EnvLevel");
    auto* knob = h.view<CAnimKnob>("Param_SourceS1EnvLevel");
    ASSERT_NE(knob, nullptr);
    const float before = h.plugin.getParameter(id);
    h.turn(knob, {0.2f, 0.3f, 0.45f});
    const float after = h.plugin.getParameter(id);
    EXPECT_NEAR(after, 0.45f, 0.01f);
    EXPECT_EQ(h.editor->getHistory().size(), 1u);

    h.glue.journal.clear();
    EXPECT_TRUE(h.press(h.undoKey));
    EXPECT_FLOAT_EQ(h.plugin.getParameter(id), before);
    const std::string sid = std::to_string(id);
    EXPECT_EQ(h.glue.journal, (std::vector<std::string>{"begin " + sid, "edit " + sid, "end " + sid}));
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), before);
    EXPECT_EQ(h.lcd(0), "UNDO            ");
    EXPECT_EQ(h.lcd(1), "S1 ENV LEVEL    ");

    EXPECT_TRUE(h.press(h.redoKey));
    EXPECT_FLOAT_EQ(h.plugin.getParameter(id), after);
    EXPECT_TRUE(h.press(h.undoKey));
    EXPECT_TRUE(h.press(h.redoKeyY));
    EXPECT_FLOAT_EQ(h.plugin.getParameter(id), after);
    // Nothing more to redo: the key is still taken, nothing changes.
    h.glue.journal.clear();
    EXPECT_TRUE(h.press(h.redoKey));
    EXPECT_TRUE(h.glue.journal.empty());
    // Other keys are not the history's.
    EXPECT_FALSE(h.press(VstKeyCode{'z', 0, 0}));
    EXPECT_FALSE(h.press(VstKeyCode{'x', 0, MODIFIER_COMMAND}));
}

TEST(EditHistoryInEditor, PicksKeysAndNameEditsAreStepsOfTheirOwn)
{
    History h;
    h.editor->selectSource(0);
    const uint32_t wave = parameterIdOf("Param_SourceS1Wave");
    const uint32_t volume = parameterIdOf("Param_Volume");
    const float waveBefore = h.plugin.getParameter(wave);
    const float volumeBefore = h.plugin.getParameter(volume);
    const std::string nameBefore = h.name(0);

    h.click("btWaveInc"); // a key
    const float waveAfter = h.plugin.getParameter(wave);
    EXPECT_NE(waveAfter, waveBefore);
    h.editor->editParameter(volume, 0.25f); // a menu pick or a click: one edit
    auto* field = h.view<CTextEdit>("editSingleName");
    ASSERT_NE(field, nullptr);
    field->setText("Undo Me");
    h.editor->valueChanged(field);
    EXPECT_EQ(h.name(0), "Undo Me");
    EXPECT_EQ(h.editor->getHistory().size(), 3u);

    EXPECT_TRUE(h.press(h.undoKey));
    EXPECT_EQ(h.name(0), nameBefore);
    EXPECT_EQ(field->getText().substr(0, 4), nameBefore.substr(0, 4));
    EXPECT_EQ(h.lcd(0), "UNDO NAME       ");
    EXPECT_TRUE(h.press(h.undoKey));
    EXPECT_FLOAT_EQ(h.plugin.getParameter(volume), volumeBefore);
    EXPECT_FLOAT_EQ(h.plugin.getParameter(wave), waveAfter);
    EXPECT_TRUE(h.press(h.undoKey));
    EXPECT_FLOAT_EQ(h.plugin.getParameter(wave), waveBefore);
    EXPECT_EQ(h.lcd(0), "UNDO S1 WAVE    ");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(h.press(h.redoKey));
    EXPECT_FLOAT_EQ(h.plugin.getParameter(wave), waveAfter);
    EXPECT_FLOAT_EQ(h.plugin.getParameter(volume), 0.25f);
    EXPECT_EQ(h.name(0), "Undo Me");
}

TEST(EditHistoryInEditor, AStepMadeOnAnotherSingleIsUndoneOnThatSingle)
{
    History h;
    const uint32_t volume = parameterIdOf("Param_Volume");
    h.plugin.setSingle(3);
    const float before = h.plugin.getParameter(volume);
    h.editor->editParameter(volume, before > 0.5f ? 0.1f : 0.9f);
    zulib::Single edited;
    ASSERT_TRUE(h.plugin.getSingle(edited, 3));
    // A program switch is no step; the edit stays with single 3.
    h.plugin.setSingle(10);
    zulib::Single other;
    ASSERT_TRUE(h.plugin.getSingle(other, 10));
    EXPECT_EQ(h.editor->getHistory().size(), 1u);

    EXPECT_TRUE(h.press(h.undoKey));
    EXPECT_EQ(h.current(), 3u);
    EXPECT_FLOAT_EQ(h.plugin.getParameter(volume), before);
    zulib::Single unchanged;
    ASSERT_TRUE(h.plugin.getSingle(unchanged, 10));
    EXPECT_EQ(unchanged, other);
}

TEST(EditHistoryInEditor, ResetsImportsAndDropsAreStepsOfWholeSingles)
{
    History h;
    h.editor->setEditMode(false);
    // Single 0 changed by a dump the instrument received: no step of the editor's.
    zulib::Single edited;
    ASSERT_TRUE(h.plugin.getSingle(edited, 0));
    edited.volume = static_cast<uint8_t>(edited.volume > 50 ? 10 : 90);
    ASSERT_TRUE(h.plugin.setSingles(0, {edited}));
    h.editor->applyPendingChanges(); // host changes show at idle
    EXPECT_EQ(h.editor->getHistory().size(), 0u);
    {
        ScriptedDialogs dialogs({"yes"});
        h.click("btSingleReset");
        ASSERT_TRUE(h.idleUntilDialogsClosed());
    }
    zulib::Single reset;
    ASSERT_TRUE(h.plugin.getSingle(reset, 0));
    ASSERT_EQ(h.editor->getHistory().size(), 1u);
    ASSERT_NE(reset, edited);

    EXPECT_TRUE(h.press(h.undoKey));
    zulib::Single back;
    ASSERT_TRUE(h.plugin.getSingle(back, 0));
    EXPECT_EQ(back, edited);
    EXPECT_EQ(h.lcd(0), "UNDO RESET      ");
    EXPECT_TRUE(h.press(h.redoKey));
    ASSERT_TRUE(h.plugin.getSingle(back, 0));
    EXPECT_EQ(back, reset);
}

TEST(EditHistoryInEditor, HostAutomationIsNoStep)
{
    History h;
    const uint32_t volume = parameterIdOf("Param_Volume");
    h.plugin.setParameter(volume, 0.3f);
    h.plugin.setParameter(volume, 0.7f);
    h.plugin.setSingle(4);
    EXPECT_EQ(h.editor->getHistory().size(), 0u);
    EXPECT_FALSE(h.editor->undo());
}
