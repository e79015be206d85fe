// The envelope graph, the source-mix throttle and the resize grip in the real editor on an
// offscreen frame: host automation in, mouse gestures in window pixels, pixels and parameters out.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VSTGUI;
using namespace editortest;

namespace
{
constexpr uint32_t Mix12 = 107;
constexpr uint32_t Mix34 = 108;

bool isEnvelopeGreen(const CColor& c)
{
    // The fill runs from (0, 213, 65) to (0, 85, 36): no red, green well above blue.
    return c.red < 20 && c.green > 70 && c.green > c.blue + 30;
}

// The envelope graph's rectangle in window pixels, found as the last child of "edit_source".
CRect envelopeRect(OpenEditor& open)
{
    auto* page = open.view<CViewContainer>("edit_source");
    CView* envelope = page->getView(page->getNbViews() - 1);
    return envelope->getGlobalTransform().transformed(envelope->getViewSize());
}

// Which of the envelope's columns (every fourth, sampled just above its bottom) show the fill.
std::vector<bool> filledColumns(OpenEditor& open, const CRect& rect)
{
    std::vector<bool> filled;
    const int y = static_cast<int>(rect.bottom) - 4;
    for (int x = static_cast<int>(rect.left) + 2; x < static_cast<int>(rect.right) - 2; x += 4)
        filled.push_back(isEnvelopeGreen(pixelAt(open.frame(), x, y)));
    return filled;
}

CPoint throttleTopLeft(OpenEditor& open)
{
    const CRect& size = open.view<CView>("throttle")->getViewSize();
    return CPoint(size.left, size.top);
}
} // namespace

TEST(EnvelopeGraph, ShapeFollowsTheShownSourcesEnvelope)
{
    OpenEditor open;
    open.editor->selectSource(1);
    const CRect rect = envelopeRect(open);
    auto setEnvelope =
        [&](uint32_t source, float delay, float attack, float decay, float sustain, float release)
    {
        open.plugin.setParameter(63 + source, delay);
        open.plugin.setParameter(67 + source, attack);
        open.plugin.setParameter(71 + source, decay);
        open.plugin.setParameter(75 + source, sustain);
        open.plugin.setParameter(79 + source, release);
        open.editor->applyPendingChanges(); // host changes show at idle
        open.frame()->idle();
    };

    // Times 0 and sustain 100: a full-height block one fifth wide.
    setEnvelope(1, 0, 0, 0, 1, 0);
    std::vector<bool> columns = filledColumns(open, rect);
    const size_t fifth = columns.size() / 5;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        if (i + 1 < fifth)
        {
            EXPECT_TRUE(columns[i]) << i;
        }
        else if (i > fifth + 1)
        {
            EXPECT_FALSE(columns[i]) << i;
        }
    }
    EXPECT_TRUE(isEnvelopeGreen(
        pixelAt(open.frame(), static_cast<int>(rect.left + 4), static_cast<int>(rect.top + 2))));

    // Everything at 100: the shape reaches the right edge.
    setEnvelope(1, 1, 1, 1, 1, 1);
    columns = filledColumns(open, rect);
    EXPECT_TRUE(columns[columns.size() - 2]);
    EXPECT_FALSE(columns[0]); // the delay leaves the start empty

    // Another source's envelope does not change the picture; selecting that source does.
    setEnvelope(2, 0, 0, 0, 1, 0);
    EXPECT_EQ(filledColumns(open, rect), columns);
    open.editor->selectSource(2);
    open.editor->applyPendingChanges(); // host changes show at idle
    open.frame()->idle();
    columns = filledColumns(open, rect);
    EXPECT_TRUE(columns[1]);
    EXPECT_FALSE(columns[columns.size() - 2]);
}

TEST(SourceMix, RightClickCentresAndSetsBothMixesToTheMiddle)
{
    OpenEditor open;
    open.plugin.setParameter(Mix12, 0.3f);
    open.plugin.setParameter(Mix34, 0.6f);
    open.editor->applyPendingChanges(); // host changes show at idle
    open.frame()->idle();
    open.glue.edits.clear();

    open.click(open.view<CView>("throttle"), kRButton);
    EXPECT_FLOAT_EQ(open.plugin.getParameter(Mix12), 0.5f);
    EXPECT_FLOAT_EQ(open.plugin.getParameter(Mix34), 0.5f);
    ASSERT_EQ(open.glue.edits.size(), 2u);
    EXPECT_EQ(open.glue.edits[0].id, Mix12); // vertical first, then horizontal
    EXPECT_EQ(open.glue.edits[1].id, Mix34);
    EXPECT_NEAR(throttleTopLeft(open).x, 123, 0.01);
    EXPECT_NEAR(throttleTopLeft(open).y, 123, 0.01);
}

TEST(SourceMix, DraggingStopsOnTheCircle)
{
    for (double zoom : {1.0, 0.5})
    {
        SCOPED_TRACE(zoom);
        OpenEditor open({0, 0, 2560 * zoom, 1440 * zoom});
        CView* throttle = open.view<CView>("throttle");
        CView* area = open.view<CView>("throttleArea");
        const CPoint start = OpenEditor::centreOf(throttle);
        const CRect areaInWindow = area->getGlobalTransform().transformed(area->getViewSize());

        open.frame()->onPlatformMouseDown(start, kLButton);
        open.frame()->onPlatformMouseMoved({areaInWindow.left + 1, areaInWindow.top + 1}, kLButton);
        const double expected = (123 - 123 / std::sqrt(2.0)) / 246; // about 0.146
        EXPECT_NEAR(open.plugin.getParameter(Mix12), expected, 0.002);
        EXPECT_NEAR(open.plugin.getParameter(Mix34), expected, 0.002);

        // Straight down past the area: the bottom of the circle, horizontally centred.
        open.frame()->onPlatformMouseMoved(
            {(areaInWindow.left + areaInWindow.right) / 2, areaInWindow.bottom + 200}, kLButton);
        EXPECT_NEAR(open.plugin.getParameter(Mix12), 1.0, 0.002);
        EXPECT_NEAR(open.plugin.getParameter(Mix34), 0.5, 0.002);
        open.frame()->onPlatformMouseUp(start, 0);
    }
}

TEST(SourceMix, HostAutomationOutsideTheCircleShowsOnItsEdge)
{
    OpenEditor open;
    open.plugin.setParameter(Mix12, 0.f);
    open.plugin.setParameter(Mix34, 0.f);
    open.editor->applyPendingChanges(); // host changes show at idle
    open.frame()->idle();
    const double edge = 123 - 123 / std::sqrt(2.0);
    EXPECT_NEAR(throttleTopLeft(open).x, edge, 0.01);
    EXPECT_NEAR(throttleTopLeft(open).y, edge, 0.01);
    EXPECT_EQ(open.plugin.getParameter(Mix12), 0.f);
    EXPECT_EQ(open.plugin.getParameter(Mix34), 0.f);

    // Inside the circle the throttle sits exactly where the values say.
    open.plugin.setParameter(Mix12, 0.25f);
    open.plugin.setParameter(Mix34, 0.75f);
    open.editor->applyPendingChanges(); // host changes show at idle
    open.frame()->idle();
    EXPECT_NEAR(throttleTopLeft(open).x, 0.75 * 246.0001, 0.01);
    EXPECT_NEAR(throttleTopLeft(open).y, 0.25 * 246, 0.01);
}

TEST(ResizeGrip, DraggingScalesTheWindowWithinItsLimits)
{
    OpenEditor open({0, 0, 1280, 720});
    ASSERT_DOUBLE_EQ(open.editor->getZoom(), 0.5);
    const int resizedBefore = open.glue.resized;
    CView* grip = open.view<CView>("resizeHandle");
    const CPoint start = OpenEditor::centreOf(grip);

    open.frame()->onPlatformMouseDown(start, kLButton);
    open.frame()->onPlatformMouseMoved({start.x * 1.5, start.y * 1.5}, kLButton);
    EXPECT_NEAR(open.editor->getZoom(), 0.75, 0.001);
    EXPECT_NEAR(open.frame()->getWidth(), 1920, 1);
    EXPECT_GT(open.glue.resized, resizedBefore);

    // Points keep counting from where the drag began, whatever the window's size meanwhile.
    open.frame()->onPlatformMouseMoved({start.x * 2, start.y * 2}, kLButton);
    EXPECT_NEAR(open.editor->getZoom(), 1.0, 0.001);
    open.frame()->onPlatformMouseMoved({start.x * 3, start.y * 3}, kLButton);
    EXPECT_DOUBLE_EQ(open.editor->getZoom(), 1.0);
    EXPECT_EQ(open.frame()->getWidth(), 2560);
    open.frame()->onPlatformMouseMoved({start.x * 0.1, start.y * 0.1}, kLButton);
    EXPECT_DOUBLE_EQ(open.editor->getZoom(), 0.25);
    EXPECT_EQ(open.frame()->getWidth(), 640);
    EXPECT_EQ(open.frame()->getHeight(), 360);
    open.frame()->onPlatformMouseUp(start, 0);

    // Moves without the left button change nothing.
    open.frame()->onPlatformMouseMoved({start.x * 2, start.y * 2}, 0);
    EXPECT_DOUBLE_EQ(open.editor->getZoom(), 0.25);
}
