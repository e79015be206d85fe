// The editor on a real core in an offscreen frame: window size and zoom, the binding of views
// to parameters both ways, pages and source rebinding, the name field, the source swap of the
// amplitude modulation, and what reaches the host (automation, SysEx).

#include "ZuEditorFixture.h"

#include <cairo.h>

#include <cstring>
#include <filesystem>

namespace
{

using namespace VSTGUI;
using zueditortest::EditorTest;

// The tests index the S2–S4 copies of a source parameter at +1 to +3 from its S1 id; for example,
// kEnvAttackS1 + 2 belongs to S3.
constexpr uint32_t kAmpModS1S2 = 13;
constexpr uint32_t kCoarseS1 = 35;
constexpr uint32_t kWaveS1 = 39;
constexpr uint32_t kKeyTrackS1 = 43;
constexpr uint32_t kEnvAttackS1 = 67;

TEST_F(EditorTest, OpensAtTheZoomTheWidthGivesWithinTheLimits)
{
    struct Case
    {
        EditorRect requested;
        double width, height, zoom;
        int resized;
    };
    // The zoom is the width over 2560, kept between 0.25 and 1, and the height follows. For
    // example, 1024 gives 0.4 and 576. Resizing is reported only when the frame differs from the
    // requested rect, as with 3000 and 500.
    const Case cases[] = {
        {{0, 0, 3000, 2000}, 2560, 1440, 1.0, 1},
        {{0, 0, 1280, 720}, 1280, 720, 0.5, 0},
        {{0, 0, 500, 300}, 640, 360, 0.25, 1},
        {{0, 0, 1024, 576}, 1024, 576, 0.4, 0},
    };
    for (const Case& c : cases)
    {
        glue.resized = 0;
        ZuEditor& opened = open(c.requested);
        SCOPED_TRACE(c.requested.right);
        ASSERT_NE(opened.getFrame(), nullptr);
        EXPECT_EQ(frame().getWidth(), c.width);
        EXPECT_EQ(frame().getHeight(), c.height);
        EXPECT_DOUBLE_EQ(opened.getZoom(), c.zoom);
        EXPECT_DOUBLE_EQ(frame().getZoom(), c.zoom);
        EXPECT_EQ(glue.resized, c.resized);
        EXPECT_EQ(opened.getRect().right, c.width);
        // The editor is dropped before the next case opens another.
        editor.reset();
    }
}

TEST_F(EditorTest, SetZoomClampsAndIgnoresTheCurrentZoom)
{
    ZuEditor& opened = open({0, 0, 1280, 720});
    // 0.1 is below the minimum, so it becomes 0.25 and resizes to 640x360.
    opened.setZoom(0.1);
    EXPECT_DOUBLE_EQ(opened.getZoom(), 0.25);
    EXPECT_EQ(frame().getWidth(), 640);
    EXPECT_EQ(frame().getHeight(), 360);
    EXPECT_EQ(glue.resized, 1);
    // Setting the zoom already in effect is ignored and reports no resize.
    opened.setZoom(0.25);
    EXPECT_EQ(glue.resized, 1);
    opened.setZoom(7);
    EXPECT_DOUBLE_EQ(opened.getZoom(), 1.0);
    EXPECT_EQ(frame().getWidth(), 2560);
    EXPECT_EQ(opened.getRect().bottom, 1440);
    EXPECT_EQ(glue.resized, 2);
}

TEST_F(EditorTest, WaveAndCoarseSteppersWrapAround)
{
    struct Case
    {
        const char* button;
        uint32_t id;
        float start;
        int expected;
    };
    // The wave runs from 0 to 255 and coarse from 0 to 127; each end steps to the other.
    const Case cases[] = {
        {"btWaveDec", kWaveS1, 0, 255},     {"btWaveInc", kWaveS1, 255, 0},
        {"btWaveInc", kWaveS1, 17, 18},     {"btCoarseDec", kCoarseS1, 0, 127},
        {"btCoarseInc", kCoarseS1, 127, 0},
    };
    open();
    setPlain(kKeyTrackS1, 0); // the coarse steppers show without key tracking
    // The steppers act on the shown source, so S1 is selected and idled in first.
    editor->selectSource(0);
    idle();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        setPlain(c.id, c.start);
        click(view<CKickButton>(c.button));
        EXPECT_EQ(plainOf(c.id), c.expected);
    }
}

TEST_F(EditorTest, SourcePagesBindTheS1ViewsToTheShownSource)
{
    open();
    for (uint32_t s = 0; s < 4; ++s)
        plugin.setParameter(kEnvAttackS1 + s, 0.1f * static_cast<float>(s + 1));
    idle(); // host changes show with the next idle
    auto* knob = view<CAnimKnob>("Param_SourceS1EnvAttack");
    auto* label = view<CTextLabel>("Param_SourceS1EnvAttack");
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.1f);

    editor->selectSource(2);
    EXPECT_EQ(editor->getSelectedSource(), 2u);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.3f);
    const std::string shownForS3 = label->getText();

    // Host changes reach the views of the shown source only.
    plugin.setParameter(kEnvAttackS1, 0.9f);
    idle();
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.3f);
    plugin.setParameter(kEnvAttackS1 + 2, 0.5f);
    idle();
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.5f);

    // Turning the knob edits the shown source's parameter.
    glue.edits.clear();
    // Setting the value and calling valueChanged mimics a turn by the user.
    knob->setValueNormalized(0.25f);
    knob->valueChanged();
    ASSERT_EQ(glue.edits.size(), 1u);
    EXPECT_EQ(glue.edits[0].id, kEnvAttackS1 + 2);

    editor->selectSource(0);
    // The value S1 received while hidden shows as soon as it is selected again.
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.9f);
    EXPECT_NE(label->getText(), shownForS3);
}

TEST_F(EditorTest, KeyTrackingChoosesBetweenTheCoarseKnobAndTheNoteMenu)
{
    open();
    // S1 tracks the keyboard and S2 does not, so the two pages show different coarse controls.
    setPlain(kKeyTrackS1, 1);
    setPlain(kKeyTrackS1 + 1, 0);
    auto* coarseKnob = view<CAnimKnob>("Param_SourceS1Coarse");
    auto* coarseMenu = view<COptionMenu>("Param_SourceS1Coarse");
    auto* stepper = view<CKickButton>("btCoarseInc");
    auto* caption = view<CView>("btCoarseIncText");
    ASSERT_TRUE(coarseKnob && coarseMenu && stepper && caption);

    editor->selectSource(0);
    EXPECT_TRUE(coarseKnob->isVisible());
    EXPECT_FALSE(coarseMenu->isVisible());
    EXPECT_FALSE(stepper->isVisible());
    EXPECT_FALSE(caption->isVisible());

    editor->selectSource(1);
    EXPECT_FALSE(coarseKnob->isVisible());
    EXPECT_TRUE(coarseMenu->isVisible());
    EXPECT_TRUE(stepper->isVisible());
    EXPECT_TRUE(caption->isVisible());

    // Clicking key tracking on the shown page switches back.
    click(view<CKickButton>("Param_SourceS1KeyTrack"));
    EXPECT_EQ(plainOf(kKeyTrackS1 + 1), 1);
    EXPECT_TRUE(coarseKnob->isVisible());
    EXPECT_FALSE(stepper->isVisible());
}

TEST_F(EditorTest, CoarseLabelShowsTheSignedTransposition)
{
    open();
    setPlain(kKeyTrackS1, 1);
    auto* label = view<CTextLabel>("Param_SourceS1Coarse");
    ASSERT_NE(label, nullptr);
    // The text is the plain value minus 84 with a sign: 60 shows -24 and 85 shows +1.
    const std::pair<float, const char*> cases[] = {
        {60, "-24"}, {83, "-1"}, {84, "0"}, {85, "+1"}, {108, "+24"}};
    for (const auto& [plain, text] : cases)
    {
        setPlain(kCoarseS1, plain);
        EXPECT_EQ(label->getText(), text) << plain;
    }
}

TEST_F(EditorTest, TheNameFieldSetsTenCharactersAndPadsWithSpaces)
{
    open();
    auto* field = view<CTextEdit>("editSingleName");
    ASSERT_NE(field, nullptr);
    struct Case
    {
        const char* typed;
        const char* stored; // the ten name characters sent as parameters
        const char* shown;  // the field afterwards
    };
    const Case cases[] = {
        {"ABCDEFGHIJKL", "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"Abc", "Abc       ", "Abc"},
        // The two bytes of a UTF-8 letter are no name characters: each is stored as a space.
        {"Z\xC3\xA9!", "Z  !      ", "Z  !"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        glue.edits.clear();
        field->setText(c.typed);
        editor->valueChanged(field);
        // Every entry sends all ten characters, one parameter each, with ids 0 to 9.
        ASSERT_EQ(glue.edits.size(), 10u);
        for (uint32_t i = 0; i < 10; ++i)
        {
            EXPECT_EQ(glue.edits[i].id, i);
            EXPECT_GE(glue.edits[i].value, 0.f);
            EXPECT_LE(glue.edits[i].value, 1.f);
            EXPECT_EQ(
                zulib::roundParameterValue(zulib::parameterDescriptions[i].denormalize(glue.edits[i].value)),
                static_cast<unsigned char>(c.stored[i]));
        }
        zulib::Single single;
        plugin.getCurrentSingle(single);
        EXPECT_EQ(std::string(single.name), c.stored);
        // The field shows the stored name without its trailing spaces.
        EXPECT_EQ(field->getText(), c.shown);
    }
}

TEST_F(EditorTest, AmplitudeModulationModeTwoSwapsTheSourcePair)
{
    open();
    auto* menu = view<COptionMenu>("Param_AmpModS1S2");
    ASSERT_NE(menu, nullptr);
    auto currentWaves = [&]
    {
        zulib::Single single;
        plugin.getCurrentSingle(single);
        return std::make_pair(int{single.sources[0].wave}, int{single.sources[1].wave});
    };
    struct Case
    {
        int from, to;
        bool swaps;
    };
    // The pair is swapped only when mode 2 is entered or left. 0 to 1 and 2 to 2 keep the waves.
    const Case cases[] = {{0, 1, false}, {1, 2, true}, {2, 2, false}, {2, 0, true}, {0, 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        setPlain(kAmpModS1S2, static_cast<float>(c.from));
        const auto before = currentWaves();
        // The waves must differ, or a swap could not be seen.
        ASSERT_NE(before.first, before.second);
        menu->setValue(static_cast<float>(c.to));
        editor->valueChanged(menu);
        EXPECT_EQ(plainOf(kAmpModS1S2), c.to);
        const auto after = currentWaves();
        EXPECT_EQ(after.first, c.swaps ? before.second : before.first);
        EXPECT_EQ(after.second, c.swaps ? before.first : before.second);
        // The views and the host's values follow the stored single.
        EXPECT_EQ(plainOf(kWaveS1), after.first);
    }
}

TEST_F(EditorTest, ModesAndPagesFollowTheButtons)
{
    open();
    auto* play = view<CViewContainer>("mode_play");
    auto* edit = view<CViewContainer>("mode_edit");
    auto* common = view<CViewContainer>("edit_common");
    auto* source = view<CViewContainer>("edit_source");
    ASSERT_TRUE(play && edit && common && source);
    EXPECT_TRUE(play->isVisible());
    EXPECT_FALSE(edit->isVisible());

    click(view<CKickButton>("btModeEdit"));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(play->isVisible());
    EXPECT_TRUE(source->isVisible());
    // setEditMode returns false when edit mode is already on and true after play mode.
    EXPECT_FALSE(editor->setEditMode(true));

    click(view<CKickButton>("btEditCommon"));
    EXPECT_TRUE(common->isVisible());
    EXPECT_FALSE(source->isVisible());
    // Source D selects index 3.
    click(view<CKickButton>("btEditSourceD"));
    EXPECT_EQ(editor->getSelectedSource(), 3u);
    EXPECT_TRUE(source->isVisible());

    click(view<CKickButton>("btModePlay"));
    EXPECT_TRUE(play->isVisible());
    EXPECT_TRUE(editor->setEditMode(true));
}

TEST_F(EditorTest, WaveMenuGroupsItsEntriesAndShowsThePickedWave)
{
    open();
    auto* menu = view<COptionMenu>("Param_SourceS1Wave");
    ASSERT_NE(menu, nullptr);
    setPlain(kWaveS1, 100);
    const std::string before = menu->getDisplayText();

    // prePopup builds the entries, so they can be counted only after it.
    menu->prePopup();
    int titles = 0, submenus = 0, values = 0;
    for (CMenuItem* item : menu->getItems())
    {
        titles += item->isTitle() ? 1 : 0;
        submenus += item->getSubmenu() != nullptr ? 1 : 0;
        values += item->isSelectable() ? 1 : 0;
    }
    // Six groups of 28 submenus that cover the waves 1..256 without a gap.
    EXPECT_EQ(titles, 6);
    EXPECT_EQ(submenus, 28);
    // The third entry of the last submenu is wave 255, the end of the range.
    EXPECT_EQ(menu->getItems().back()->getSubmenu()->getEntry(2)->getTag(), 255);
    EXPECT_EQ(values, 0);

    // The third entry of "Sine" is wave 2.
    COptionMenu* sine = menu->getEntry(1)->getSubmenu();
    ASSERT_NE(sine, nullptr);
    menu->popupClosed(sine, 2);
    EXPECT_EQ(plainOf(kWaveS1), 2);
    EXPECT_EQ(menu->getDisplayText(),
              zulib::parameterValueText(zulib::parameterDescriptions[kWaveS1], 2, static_cast<int>(kWaveS1)));
    EXPECT_NE(menu->getDisplayText(), before);

    // Closing without a pick shows the wave again.
    const std::string shown = menu->getDisplayText();
    menu->prePopup();
    // With no submenu and no index, the display text and the wave stay.
    menu->popupClosed(nullptr, -1);
    EXPECT_EQ(menu->getDisplayText(), shown);
    EXPECT_EQ(plainOf(kWaveS1), 2);
}

TEST_F(EditorTest, CoarseMenuHasElevenOctaves)
{
    open();
    auto* menu = view<COptionMenu>("Param_SourceS1Coarse");
    ASSERT_NE(menu, nullptr);
    menu->prePopup();
    ASSERT_EQ(menu->getNbEntries(), 11);
    COptionMenu* last = menu->getEntry(10)->getSubmenu();
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->getNbEntries(), 8);
    // Ten full octaves of 12 steps reach 120, and the last submenu holds 120–127, making 128
    // values in all.
    EXPECT_EQ(last->getEntry(0)->getTag(), 120);
    EXPECT_EQ(last->getEntry(7)->getTag(), 127);
    menu->popupClosed(last, 7);
    EXPECT_EQ(plainOf(kCoarseS1), 127);
}

TEST_F(EditorTest, AHeldKnobReachesTheHostBetweenBeginAndEndAndSendsSysex)
{
    open({0, 0, 2560, 1440});
    editor->selectSource(0);
    idle();
    auto* knob = view<CAnimKnob>("Param_SourceS1EnvAttack");
    ASSERT_NE(knob, nullptr);
    plugin.setParameter(kEnvAttackS1, 0.5f);
    idle();
    glue.journal.clear();
    host.sent.clear();
    const CPoint start = centreOf(knob);
    frame().onPlatformMouseDown(start, kLButton);
    frame().onPlatformMouseMoved({start.x, start.y - 40}, kLButton);
    frame().onPlatformMouseUp({start.x, start.y - 40}, kLButton);
    ASSERT_GE(glue.journal.size(), 3u);
    // The journal has to open with begin and close with end, with the first edit between them.
    EXPECT_EQ(glue.journal.front().rfind("begin", 0), 0u);
    EXPECT_EQ(glue.journal.back().rfind("end", 0), 0u);
    EXPECT_EQ(glue.journal[1], "edit " + std::to_string(kEnvAttackS1));
    EXPECT_GT(plugin.getParameter(kEnvAttackS1), 0.5f);
    // One parameter-change message per edit, to the host's MIDI output with the next block.
    EXPECT_TRUE(host.sent.empty());
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};
    plugin.process(outputs, 64);
    ASSERT_FALSE(host.sent.empty());
    EXPECT_EQ(host.sent.front().front(), 0xF0);
    EXPECT_EQ(host.sent.front().back(), 0xF7);
}

TEST_F(EditorTest, NotificationsFromAnotherThreadWaitForTheUiThread)
{
    open();
    auto* knob = view<CAnimKnob>("Param_SourceS1EnvAttack");
    auto* name = view<CTextEdit>("editSingleName");
    ASSERT_TRUE(knob && name);
    plugin.setParameter(kEnvAttackS1, 0.2f);
    idle();
    const std::string nameBefore = name->getText();
    std::thread audio(
        [&]
        {
            plugin.setParameter(kEnvAttackS1, 0.7f);
            plugin.setSingle(5);
        });
    // Joining ensures both calls finished before the views are checked.
    audio.join();
    // Nothing was touched on that thread.
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.2f);
    EXPECT_EQ(name->getText(), nameBefore);

    // The idle on the test thread applies what the other thread left.
    idle();
    zulib::Single single;
    plugin.getCurrentSingle(single);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), plugin.getParameter(kEnvAttackS1));
    std::string expected(single.name);
    while (!expected.empty() && expected.back() == ' ')
        expected.pop_back();
    EXPECT_EQ(name->getText(), expected);
}

TEST_F(EditorTest, AClosedEditorHearsNothingAndTheCoreRunsOn)
{
    open();
    editor.reset();
    // With the editor gone, the core still accepts a new single and new values.
    EXPECT_TRUE(plugin.setSingle(3));
    plugin.setParameter(kEnvAttackS1, 0.3f);
    // A second editor registers again and shows the core's state.
    open();
    // The new editor shows the value at once, without an idle.
    EXPECT_FLOAT_EQ(view<CAnimKnob>("Param_SourceS1EnvAttack")->getValueNormalized(), 0.3f);
}

// The window's pixels after writing it as PNG (the pictures stay in the build for review).
std::vector<unsigned char> pictureOf(CFrame& frame, const std::string& name)
{
    const std::string directory = std::string(ORVO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(directory);
    EXPECT_TRUE(frame.writePng(directory + "/editor-" + name + ".png"));
    cairo_surface_t* buffer = frame.getBackBuffer();
    // The surface is flushed before its pixels are read. The copy is stride times height bytes,
    // padding included.
    cairo_surface_flush(buffer);
    const unsigned char* data = cairo_image_surface_get_data(buffer);
    const auto size = static_cast<size_t>(cairo_image_surface_get_stride(buffer)) *
                      static_cast<size_t>(cairo_image_surface_get_height(buffer));
    return {data, data + size};
}

TEST_F(EditorTest, EveryModeAndPageDrawsItsOwnPicture)
{
    open({0, 0, 1280, 720});
    plugin.setParameter(kEnvAttackS1, 0.1f);
    // S1 and S3 get different attacks, so their source pages draw differently.
    plugin.setParameter(kEnvAttackS1 + 2, 0.9f);
    advance(1000);
    advance(2000); // the LCD shows the current single
    const auto play = pictureOf(frame(), "play");
    click(view<CKickButton>("btModeEdit"));
    const auto sourceS1 = pictureOf(frame(), "source-s1");
    editor->selectSource(2);
    idle();
    const auto sourceS3 = pictureOf(frame(), "source-s3");
    editor->showCommonPage();
    idle();
    const auto common = pictureOf(frame(), "common");
    EXPECT_NE(play, sourceS1);
    EXPECT_NE(sourceS1, sourceS3);
    EXPECT_NE(sourceS3, common);
}

TEST_F(EditorTest, TheEmbeddedDescriptionBindsWithoutALogLine)
{
    testsupport::LogCapture log;
    open();
    // Every captured line must contain "Opening GUI". The loop also passes when nothing was
    // logged.
    for (const std::string& line : log.lines())
        EXPECT_NE(line.find("Opening GUI"), std::string::npos) << line;
    EXPECT_NE(editor->getDisplay(), nullptr);
    EXPECT_EQ(editor->getDisplay()->glyphCount(), 91u);
}

} // namespace
