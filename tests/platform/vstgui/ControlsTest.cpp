// Values and listener calls of the controls: knob drag, fine adjust, wheel and default; kick
// button press, release and slide-off; begin and end of edits reaching the editor; labels that
// let clicks through to the knob beneath.

#include "ToolkitFixture.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace toolkittest;

namespace
{
// Holds a knob with tag 7, 63 filmstrip frames each 150 pixels high and no bitmap, inside a 1000
// by 1000 offscreen window whose editor and listener record every call.
struct KnobFixture
{
    RecordingEditor editor;
    OffscreenFrame window{{0, 0, 1000, 1000}, &editor};
    RecordingListener listener;
    CAnimKnob* knob = new CAnimKnob({100, 100, 250, 250}, &listener, 7, 63, 150, nullptr);

    // Zoom is set after the knob is added, so the knob's global transform, and with it centre(),
    // reflects the zoom.
    explicit KnobFixture(double zoom = 1.0)
    {
        knob->setValue(0.5f);
        knob->setDefaultValue(0.25f);
        window.frame->addView(knob);
        window.frame->setZoom(zoom);
    }
    // Knob centre in window pixels.
    CPoint centre() const { return knob->getGlobalTransform().transformed(knob->getViewSize().getCenter()); }
};
} // namespace

// At every zoom, 200 screen pixels of vertical travel cover the whole range. Moving 50 px up from
// 0.5 gives 0.5 + 50/200 = 0.75, and moving 400 px down asks for 0.5 - 2, which clamps to 0. The
// editor events are cleared first so that only this drag's beginEdit and endEdit, both carrying
// tag 7, are compared.
TEST(Knob, VerticalDragCoversTheRangeIn200ScreenPixelsAtEveryZoom)
{
    for (double zoom : {1.0, 0.5, 0.25})
    {
        KnobFixture f(zoom);
        f.editor.events.clear();
        const CPoint c = f.centre();
        f.window.down(c.x, c.y);
        f.window.move(c.x + 30, c.y - 50); // sideways travel does not count
        EXPECT_NEAR(f.knob->getValue(), 0.75f, 1e-5) << "zoom " << zoom;
        f.window.move(c.x, c.y + 400);
        EXPECT_FLOAT_EQ(f.knob->getValue(), 0.f) << "clamped at the minimum";
        f.window.up(c.x, c.y + 400);
        EXPECT_EQ(f.listener.events.front(), "begin");
        EXPECT_EQ(f.listener.events.back(), "end");
        EXPECT_EQ(f.editor.events, (std::vector<std::string>{"beginEdit 7", "endEdit 7"})) << "zoom " << zoom;
    }
}

// With zoom factor 2, shift halves the speed: 20 px normally adds 0.1, and 40 px shifted also adds
// 0.1. Each modifier change re-anchors the drag, so the moves that press or release shift leave
// the value as it was.
TEST(Knob, FineAdjustDividesBySetZoomFactorWithoutJumpWhenTheModifierChanges)
{
    KnobFixture f;
    f.knob->setZoomFactor(2.0f);
    const CPoint c = f.centre();
    f.window.down(c.x, c.y);
    f.window.move(c.x, c.y - 20); // +0.1
    EXPECT_NEAR(f.knob->getValue(), 0.6f, 1e-5);
    f.window.move(c.x, c.y - 20, kLButton | kShift); // shift pressed: no jump
    EXPECT_NEAR(f.knob->getValue(), 0.6f, 1e-5);
    f.window.move(c.x, c.y - 60, kLButton | kShift); // 40 px fine = 0.1
    EXPECT_NEAR(f.knob->getValue(), 0.7f, 1e-5);
    f.window.move(c.x, c.y - 80, kLButton); // shift released: continues from here
    EXPECT_NEAR(f.knob->getValue(), 0.7f, 1e-5);
    f.window.move(c.x, c.y - 100, kLButton); // at normal speed again
    EXPECT_NEAR(f.knob->getValue(), 0.8f, 1e-5);
    f.window.up(c.x, c.y - 100);
}

// One wheel notch adds 0.01. With shift and zoom factor 2, two notches down subtract 2 × 0.01 / 2
// = 0.01, giving 0.50. The second of two nearby clicks counts as a double click: it restores the
// default 0.25 with begin, changed, end, after the first click's plain begin and end.
TEST(Knob, WheelStepsAndDoubleClickOrControlClickRestoreTheDefault)
{
    KnobFixture f;
    const CPoint c = f.centre();
    f.window.frame->onPlatformMouseWheel(c, kMouseWheelAxisY, 1.f, 0);
    EXPECT_NEAR(f.knob->getValue(), 0.51f, 1e-5);
    f.knob->setZoomFactor(2.f);
    f.window.frame->onPlatformMouseWheel(c, kMouseWheelAxisY, -2.f, kShift);
    EXPECT_NEAR(f.knob->getValue(), 0.50f, 1e-5);

    f.listener.events.clear();
    f.window.click(c.x, c.y);
    f.window.click(c.x + 1, c.y + 1);
    EXPECT_FLOAT_EQ(f.knob->getValue(), 0.25f);
    EXPECT_EQ(f.listener.events, (std::vector<std::string>{"begin", "end", "begin", "changed", "end"}));

    f.knob->setValue(0.9f);
    f.window.click(c.x, c.y, kLButton | kControl);
    EXPECT_FLOAT_EQ(f.knob->getValue(), 0.25f);
}

// In circular mode the press itself sets the value from the angle around the centre: straight up
// is the middle of the arc (0.5), and the lower right is its end (1.0).
TEST(Knob, CircularModesFollowTheAngle)
{
    KnobFixture f;
    f.editor.knobMode = kCircularMode;
    const CPoint c = f.centre();
    f.window.down(c.x, c.y - 50); // straight up: the middle of the arc
    EXPECT_NEAR(f.knob->getValue(), 0.5f, 1e-4);
    f.window.move(c.x + 50, c.y + 50); // lower right: the end
    EXPECT_NEAR(f.knob->getValue(), 1.0f, 1e-4);
    f.window.up(c.x + 50, c.y + 50);
}

// With 63 frames, the normalized value picks frames 0 to 62: 84 is halfway between 60 and 108, so
// it shows 0.5 × 62 = 31. Values of 200 and 0 lie outside the range and clamp to the last and
// first frame.
TEST(Knob, FilmstripFrameFollowsTheNormalizedValue)
{
    CAnimKnob knob({0, 0, 150, 150}, nullptr, 0, 63, 150, nullptr);
    knob.setMin(60);
    knob.setMax(108);
    const struct
    {
        float value;
        int32_t frame;
    } cases[] = {{60, 0}, {108, 62}, {84, 31}, {200, 62}, {0, 0}};
    for (const auto& c : cases)
    {
        knob.setValue(c.value);
        EXPECT_EQ(knob.getFrameIndex(), c.frame) << c.value;
    }
    knob.setValueNormalized(0.5f);
    EXPECT_FLOAT_EQ(knob.getValue(), 84.f);
}

// A press reports 1 and a release reports 0, between one begin and one end, and the editor
// receives tag 3. While held, moving off the button reports 0 and moving back on reports 1. A
// release while off adds no value, and the right button reports nothing.
TEST(KickButton, ReportsPressAndReleaseAndShowsReleasedWhenDraggedOff)
{
    RecordingEditor editor;
    OffscreenFrame window({0, 0, 400, 400}, &editor);
    RecordingListener listener;
    auto* button = new CKickButton({10, 10, 110, 60}, &listener, 3, 50, nullptr);
    window.frame->addView(button);

    window.down(50, 30);
    EXPECT_FLOAT_EQ(button->getValue(), 1.f);
    window.up(50, 30);
    EXPECT_FLOAT_EQ(button->getValue(), 0.f);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin", "changed", "changed", "end"}));
    EXPECT_EQ(listener.values, (std::vector<float>{1.f, 0.f}));
    EXPECT_EQ(editor.events, (std::vector<std::string>{"beginEdit 3", "endEdit 3"}));

    listener.events.clear();
    listener.values.clear();
    window.down(50, 30);
    window.move(200, 200); // off: shows released
    window.move(60, 30);   // back on: pressed again
    window.move(300, 300);
    window.up(300, 300);
    EXPECT_EQ(listener.values, (std::vector<float>{1.f, 0.f, 1.f, 0.f}));
    EXPECT_EQ(listener.events.back(), "end");

    listener.values.clear();
    window.click(50, 30, kRButton);
    EXPECT_TRUE(listener.values.empty()) << "only the left button presses";
}

// The label covers exactly the knob's rectangle, yet a 20 px drag still moves the knob from 0.5 to
// 0.6.
TEST(TextLabel, LetsClicksThroughToTheKnobBeneath)
{
    KnobFixture f;
    auto* label = new CTextLabel(f.knob->getViewSize(), "50%");
    f.window.frame->addView(label);
    const CPoint c = f.centre();
    f.window.down(c.x, c.y);
    f.window.move(c.x, c.y - 20);
    f.window.up(c.x, c.y - 20);
    EXPECT_NEAR(f.knob->getValue(), 0.6f, 1e-5);
}

// With tag -1, the editor receives no beginEdit or endEdit, while the listener still gets its four
// calls: begin, two value changes and end.
TEST(Control, ControlsWithoutTagTellOnlyTheirListener)
{
    RecordingEditor editor;
    OffscreenFrame window({0, 0, 400, 400}, &editor);
    RecordingListener listener;
    auto* button = new CKickButton({10, 10, 110, 60}, &listener, -1, nullptr);
    window.frame->addView(button);
    window.click(50, 30);
    EXPECT_TRUE(editor.events.empty());
    EXPECT_EQ(listener.events.size(), 4u);
}

// Removing the held button sends its endEdit at once, and the later mouse up adds nothing, so each
// gesture appears exactly once.
TEST(Control, RemovingAHeldControlEndsItsEdit)
{
    RecordingEditor editor;
    OffscreenFrame window({0, 0, 400, 400}, &editor);
    auto* button = new CKickButton({10, 10, 110, 60}, nullptr, 5, nullptr);
    window.frame->addView(button);
    window.down(50, 30);
    window.frame->removeView(button);
    window.up(50, 30);
    EXPECT_EQ(editor.events, (std::vector<std::string>{"beginEdit 5", "endEdit 5"}));
}

// The green container {0, 200, 0, 255} reads back as 0xFF00C800 at (250, 50), showing that drawing
// continued after each label. A font size of 0 keeps these labels from drawing glyphs at all.
TEST(TextLabel, TextThatIsNotUtf8NeitherBreaksTheLabelNorTheViewsDrawnAfterIt)
{
    OffscreenFrame window({0, 0, 300, 100});
    for (const char* text : {"Caf\xE9 \xB4", "\xFF\xFE", "ok\xC3", "\xED\xA0\x80"})
    {
        auto* label = new CTextLabel({0, 0, 200, 50}, text);
        label->setFont(
            owned(new CFontDesc("DejaVu Sans", 0)).get()); // a size of 0 draws nothing, but harms nothing
        window.frame->addView(label);
        auto* after = new CViewContainer({200, 0, 300, 100});
        after->setBackgroundColor({0, 200, 0, 255});
        window.frame->addView(after);
        window.frame->idle();
        EXPECT_EQ(pixelAt(window.frame->getBackBuffer(), 250, 50), 0xFF00C800u) << text;
        window.frame->removeView(label);
        window.frame->removeView(after);
    }
    // Counts non-black pixels along row 50, so any drawn glyph of the label makes lit positive.
    auto* latin = new CTextLabel({0, 0, 300, 100}, "Caf\xE9");
    window.frame->addView(latin);
    window.frame->idle();
    int lit = 0; // white text on the black label
    for (int x = 0; x < 300; ++x)
        lit += pixelAt(window.frame->getBackBuffer(), x, 50) != 0xFF000000u;
    EXPECT_GT(lit, 0) << "a Latin-1 name is still drawn";
}
