// The editor glue between a host and the editor, without a window: the rectangle before and
// after opening, the page shortcuts and the text field that keeps them, a second open without
// close, edits reaching the effect as automation, and the knob mode it sets.

#include "platform/vst24/AudioEffectX.h"
#include "platform/vstgui/vstgui.h"
#include "vst/zuui.h"
#include "zulib/plugin/Plugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace VSTGUI;

std::vector<std::string> g_hostRequests;

intptr_t VST24_CALLBACK hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float)
{
    if (opcode == static_cast<int32_t>(vst24::HostRequest::Version))
        return 2400;
    if (opcode == static_cast<int32_t>(vst24::HostRequest::Automate))
        g_hostRequests.push_back("automate " + std::to_string(index));
    return 0;
}

// An effect over a real core whose parameters go to the core, as the module's adapter does.
class GlueEffect : public AudioEffectX, public zulib::IPluginListener
{
public:
    GlueEffect() : AudioEffectX(hostCallback, 768, 109), core(*this) { glue = new zuui(this, &core); }
    ~GlueEffect() override
    {
        setEditor(nullptr);
        delete glue;
    }
    void setParameter(int32_t index, float value) override
    {
        core.setParameter(static_cast<uint32_t>(index), value);
    }
    float getParameter(int32_t index) override { return core.getParameter(static_cast<uint32_t>(index)); }

    void onProgramChanged(uint32_t) override {}
    void onSingleChanged(uint32_t) override {}
    void onCurrentSingleParametersChanged(uint32_t) override {}
    void sendSysex(const zulib::MidiEvent&) override {}
    void onSinglesChanged(uint32_t, uint32_t) override {}
    void onParameterChanged(uint32_t index, float value) override { core.setParameter(index, value); }
    void getAdditionalState(std::vector<uint8_t>&) override {}
    void setAdditionalState(const std::vector<uint8_t>&) override {}

    zulib::Plugin core;
    zuui* glue;
};

::VstKeyCode key(char character)
{
    ::VstKeyCode code;
    code.character = character;
    return code;
}

class EditorGlue : public ::testing::Test
{
protected:
    EditorGlue() { g_hostRequests.clear(); }
    bool press(char character)
    {
        ::VstKeyCode code = key(character);
        return effect.glue->onKeyDown(code);
    }
    ZuEditor& editor() { return *effect.glue->getZuEditor(); }
    bool visible(const std::string& name) { return editor().initView<CView>(name)->isVisible(); }

    GlueEffect effect;
};

TEST_F(EditorGlue, ReportsTheRememberedRectangleBeforeOpeningAndTheWindowAfter)
{
    EXPECT_TRUE(effect.getEditor() == effect.glue);
    ERect* rect = nullptr;
    ASSERT_TRUE(effect.glue->getRect(&rect));
    EXPECT_EQ(rect->right, 1024);
    EXPECT_EQ(rect->bottom, 576);

    effect.glue->setRememberedRect({0, 0, 500, 300});
    ASSERT_TRUE(effect.glue->getRect(&rect));
    EXPECT_EQ(rect->right, 500);
    ASSERT_TRUE(effect.glue->open(nullptr));
    // The editor widened the window to its smallest size: the glue follows at once.
    ASSERT_TRUE(effect.glue->getRect(&rect));
    EXPECT_EQ(rect->right, 640);
    EXPECT_EQ(rect->bottom, 360);
    EXPECT_EQ(effect.glue->getRememberedRect().right, 640);

    editor().setZoom(0.5);
    effect.glue->close();
    EXPECT_EQ(effect.glue->getZuEditor(), nullptr);
    ASSERT_TRUE(effect.glue->getRect(&rect));
    EXPECT_EQ(rect->right, 1280);
    EXPECT_EQ(rect->bottom, 720);
    ASSERT_TRUE(effect.glue->open(nullptr));
    EXPECT_DOUBLE_EQ(editor().getZoom(), 0.5);
}

TEST_F(EditorGlue, KeysPickPagesAndModes)
{
    effect.glue->setKnobMode(kCircularMode);
    ASSERT_TRUE(effect.glue->open(nullptr));
    EXPECT_EQ(effect.glue->getKnobMode(), kLinearMode);
    EXPECT_TRUE(visible("mode_play"));

    EXPECT_TRUE(press('2'));
    EXPECT_EQ(editor().getSelectedSource(), 1u);
    EXPECT_TRUE(visible("mode_edit"));
    EXPECT_TRUE(visible("edit_source"));
    EXPECT_FALSE(press('2')); // the page shown: passed on to the frame
    EXPECT_TRUE(press('c'));
    EXPECT_TRUE(visible("edit_common"));
    EXPECT_TRUE(press('p'));
    EXPECT_TRUE(visible("mode_play"));
    EXPECT_FALSE(press('P')); // already in play mode
    EXPECT_TRUE(press('E'));
    EXPECT_TRUE(visible("mode_edit"));
    EXPECT_TRUE(press('4'));
    EXPECT_EQ(editor().getSelectedSource(), 3u);
    EXPECT_TRUE(press('5'));
    EXPECT_TRUE(visible("edit_common"));
    EXPECT_FALSE(press('x'));
}

TEST_F(EditorGlue, TypingIntoTheNameFieldNeverSwitchesPages)
{
    ASSERT_TRUE(effect.glue->open(nullptr));
    EXPECT_TRUE(press('c'));
    auto* field = editor().initView<CTextEdit>("editSingleName");
    ASSERT_NE(field, nullptr);
    editor().getFrame()->setFocusView(field);
    ASSERT_EQ(editor().getFrame()->getFocusView(), field);
    for (char c : std::string("p2e"))
        EXPECT_TRUE(press(c)) << c;
    EXPECT_TRUE(visible("edit_common"));
    EXPECT_EQ(editor().getSelectedSource(), 0u);
    EXPECT_NE(field->getText().find("p2e"), std::string::npos) << field->getText();
}

TEST_F(EditorGlue, ASecondOpenWithoutCloseLeavesTheNewEditorRegistered)
{
    ASSERT_TRUE(effect.glue->open(nullptr));
    ZuEditor* first = effect.glue->getZuEditor();
    ASSERT_TRUE(effect.glue->open(nullptr));
    ZuEditor* second = effect.glue->getZuEditor();
    EXPECT_NE(second, nullptr);
    (void)first;
    // A change from the host reaches the new editor's views with the next idle.
    auto* knob = second->initView<CAnimKnob>("Param_SourceS1EnvAttack");
    ASSERT_NE(knob, nullptr);
    effect.core.setParameter(67, 0.75f);
    effect.glue->idle();
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.75f);
}

TEST_F(EditorGlue, EditsReachTheHostAsAutomation)
{
    ASSERT_TRUE(effect.glue->open(nullptr));
    editor().editParameter(67, 0.25f);
    EXPECT_FLOAT_EQ(effect.core.getParameter(67), 0.25f);
    ASSERT_EQ(g_hostRequests.size(), 1u);
    EXPECT_EQ(g_hostRequests[0], "automate 67");
}

TEST_F(EditorGlue, ClosingTheEffectWithTheEditorOpenLeavesNothingBehind)
{
    auto* other = new GlueEffect;
    ASSERT_TRUE(other->glue->open(nullptr));
    delete other; // glue and editor go first; the core hears no editor afterwards
    EXPECT_EQ(CVSTGUITimer::existingTimerCount(), 0u);
}

} // namespace
