// Event dispatch and hit testing through nested containers and the frame's zoom, mouse listeners,
// dirty-rectangle redraw and zoom round trips.

#include "ToolkitFixture.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace toolkittest;

namespace
{
// A view that records the points of its mouse events (in its parent's coordinates).
struct ProbeView : CView
{
    using CView::CView;
    // Entries read like "down 20,30", with coordinates truncated to int.
    std::vector<std::string> log;
    // Only onMouseDown returns this; with kMouseEventNotHandled a click falls through to the view
    // beneath, while moved and up always report handled.
    CMouseEventResult answer = kMouseEventHandled;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override
    {
        log.push_back("down " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return answer;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        log.push_back("moved " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override
    {
        log.push_back("up " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return kMouseEventHandled;
    }
};

struct RecordingMouseListener : IViewMouseListener
{
    std::vector<std::string> log;
    // kMouseEventHandled keeps the view's own onMouseDown from running; kMouseEventNotImplemented
    // lets it run as well.
    CMouseEventResult downAnswer = kMouseEventHandled;
    CMouseEventResult viewOnMouseDown(CView*, CPoint where, CButtonState) override
    {
        log.push_back("listener down " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return downAnswer;
    }
};

// Frame 1000 × 500 design units shown at zoom 0.5; panel at (100, 50) scaled by 2 inside.
struct NestedTree
{
    // The frame asks this editor before it resizes; acceptSizes = false makes it refuse.
    RecordingEditor editor;
    OffscreenFrame window{{0, 0, 1000, 500}, &editor};
    // Edges in the frame's design coordinates: the origin is 100, 50 and the size 400 × 200.
    CViewContainer* panel = new CViewContainer({100, 50, 500, 250});
    // In the panel's content coordinates, before the panel's scale of 2 is applied.
    ProbeView* inner = new ProbeView({10, 20, 30, 40});
    // Not added here; tests add it to the panel after inner, so it lies on top.
    ProbeView* cover = new ProbeView({0, 0, 50, 50});

    NestedTree()
    {
        CGraphicsTransform twice;
        twice.scale(2, 2);
        panel->setTransform(twice);
        panel->addView(inner);
        window.frame->addView(panel);
        // Halves the window to 500 × 250 while the views keep their design coordinates.
        window.frame->setZoom(0.5);
    }
};
} // namespace

TEST(ViewTree, WindowPointsReachNestedViewsThroughEveryTransform)
{
    NestedTree tree;
    EXPECT_EQ(tree.window.frame->getViewSize(), CRect(0, 0, 500, 250));
    // inner spans panel content 10..30 × 20..40 → design 120..160 × 90..130 → window 60..80 × 45..65.
    const CRect windowRect = tree.inner->getGlobalTransform().transformed(tree.inner->getViewSize());
    EXPECT_EQ(windowRect, CRect(60, 45, 80, 65));

    // Window 70, 55 divided by the zoom gives design 140, 110. Minus the panel origin that is 40,
    // 60, and halved by the panel's scale it is 20, 30, the point inner logs.
    tree.window.down(70, 55);
    tree.window.move(75, 60);
    tree.window.up(79, 64);
    EXPECT_EQ(tree.inner->log, (std::vector<std::string>{"down 20,30", "moved 25,35", "up 29,39"}));

    tree.inner->log.clear();
    tree.window.click(59, 55); // just left of it
    tree.window.click(80, 55); // right edge is outside
    EXPECT_TRUE(tree.inner->log.empty());

    CPoint p{70, 55};
    // frameToLocal gives the same coordinates the view's events carry, and localToFrame maps them
    // back exactly.
    tree.inner->frameToLocal(p);
    EXPECT_EQ(p, CPoint(20, 30));
    tree.inner->localToFrame(p);
    EXPECT_EQ(p, CPoint(70, 55));
}

TEST(ViewTree, TopmostViewFirstAndUnhandledClicksFallThrough)
{
    NestedTree tree;
    tree.panel->addView(tree.cover); // on top of inner
    tree.cover->answer = kMouseEventNotHandled;
    // A click is a down and an up. The cover refuses the down, so it logs one entry and inner gets
    // both.
    tree.window.click(70, 55);
    EXPECT_EQ(tree.cover->log.size(), 1u);
    EXPECT_EQ(tree.inner->log.size(), 2u) << "down and up reach the view beneath";

    tree.cover->answer = kMouseEventHandled;
    tree.cover->log.clear();
    tree.inner->log.clear();
    // Once the cover handles the down, it also gets the up, and inner gets nothing.
    tree.window.click(70, 55);
    EXPECT_EQ(tree.cover->log.size(), 2u);
    EXPECT_TRUE(tree.inner->log.empty());

    tree.panel->removeView(tree.cover);
    // Hidden (flag or alpha 0) and mouse-disabled views take no events.
    for (auto hide : std::vector<std::function<void(CView*)>>{[](CView* v) { v->setVisible(false); },
                                                              [](CView* v) { v->setAlphaValue(0); },
                                                              [](CView* v) { v->setMouseEnabled(false); }})
    {
        // Each way of hiding is tried on a fresh view over inner; inner must still receive the
        // click.
        ProbeView* cover = new ProbeView({0, 0, 50, 50});
        tree.panel->addView(cover);
        hide(cover);
        tree.inner->log.clear();
        tree.window.click(70, 55);
        EXPECT_TRUE(cover->log.empty());
        EXPECT_FALSE(tree.inner->log.empty());
        tree.panel->removeView(cover);
    }
}

TEST(ViewTree, MouseListenersComeFirstAndTheKitDefaultLetsTheViewAnswer)
{
    NestedTree tree;
    RecordingMouseListener listener;
    tree.inner->registerViewMouseListener(&listener);
    tree.window.click(70, 55);
    // The listener sees the same point, 20, 30, that the view itself is given.
    EXPECT_EQ(listener.log, std::vector<std::string>{"listener down 20,30"});
    EXPECT_EQ(tree.inner->log, std::vector<std::string>{"up 20,30"})
        << "a handled listener answer replaces the view's own; the release the listener does not "
           "implement still reaches the view";

    listener.log.clear();
    tree.inner->log.clear();
    listener.downAnswer = kMouseEventNotImplemented;
    tree.window.click(70, 55);
    EXPECT_EQ(listener.log.size(), 1u);
    // With kMouseEventNotImplemented from the listener, the view answers the down itself.
    EXPECT_EQ(tree.inner->log, (std::vector<std::string>{"down 20,30", "up 20,30"}));

    // The default listener answers "not implemented" for every event.
    IViewMouseListener plain;
    EXPECT_EQ(plain.viewOnMouseDown(nullptr, {}, {}), kMouseEventNotImplemented);
    EXPECT_EQ(plain.viewOnMouseMoved(nullptr, {}, {}), kMouseEventNotImplemented);
    // The listener is destroyed before tree, so it is unregistered first to keep inner from
    // holding a pointer to it.
    tree.inner->unregisterViewMouseListener(&listener);
}

TEST(ViewTree, ViewRemovedWhileHeldGetsNoFurtherEvents)
{
    NestedTree tree;
    // The extra reference keeps inner alive after removeView releases the panel's reference, so
    // its log can still be read; forget() at the end balances it.
    tree.inner->remember();
    tree.window.down(70, 55);
    tree.panel->removeView(tree.inner);
    tree.window.move(75, 60);
    tree.window.up(75, 60);
    // The view held by the press gets nothing after it is removed.
    EXPECT_EQ(tree.inner->log, std::vector<std::string>{"down 20,30"});
    tree.inner->forget();
}

TEST(ViewTree, ZoomRoundTripsAndRefusedSizesRestoreTheTransform)
{
    RecordingEditor editor;
    OffscreenFrame window({0, 0, 2560, 1440}, &editor);
    // The size is rounded: zoom 0.4 gives 1024 × 576, and 0.25 gives 640 × 360.
    for (double zoom : {0.4, 0.25, 1.0, 0.5, 0.4, 1.0})
    {
        ASSERT_TRUE(window.frame->setZoom(zoom));
        EXPECT_DOUBLE_EQ(window.frame->getZoom(), zoom);
        EXPECT_EQ(window.frame->getViewSize(), CRect(0, 0, std::round(2560 * zoom), std::round(1440 * zoom)));
    }
    editor.acceptSizes = false;
    // A refused size leaves the last accepted zoom, 1.0, and the full size, although the editor
    // was asked for 1280 × 720.
    EXPECT_FALSE(window.frame->setZoom(0.5));
    EXPECT_DOUBLE_EQ(window.frame->getZoom(), 1.0);
    EXPECT_EQ(window.frame->getViewSize(), CRect(0, 0, 2560, 1440));
    EXPECT_EQ(editor.events.back(), "size 1280x720") << "the editor was asked first";
    // A zoom of zero is refused.
    EXPECT_FALSE(window.frame->setZoom(0));
}

TEST(ViewTree, AChangedViewRedrawsOnlyItsWindowRectangle)
{
    RecordingEditor editor;
    OffscreenFrame window({0, 0, 1000, 500}, &editor);
    auto strip = makeStripPng(40, 40, 10);
    CBitmap* bitmap = CBitmap::createFromPng(strip);
    ASSERT_NE(bitmap, nullptr);
    // A knob of ten 40-pixel images at design 200..240 × 100..140.
    auto* knob = new CAnimKnob({200, 100, 240, 140}, nullptr, 1, 10, 40, bitmap);
    // The knob keeps its own reference, so the creating one is released here.
    bitmap->forget();
    auto* panel = new CViewContainer({0, 0, 1000, 500});
    panel->setBackgroundColor({10, 20, 30, 255});
    panel->addView(knob);
    window.frame->addView(panel);
    window.frame->setZoom(0.5);
    window.frame->idle();
    // The first idle after the zoom redraws the whole 500 × 250 window.
    EXPECT_EQ(window.frame->getLastRedrawRegion(), std::vector<CRect>{CRect(0, 0, 500, 250)});
    window.frame->idle();
    EXPECT_TRUE(window.frame->getLastRedrawRegion().empty()) << "nothing changed, nothing drawn";

    knob->setValue(1.f);
    window.frame->idle();
    // The knob's design rectangle, 200..240 × 100..140, at zoom 0.5 becomes 100..120 × 50..70.
    EXPECT_EQ(window.frame->getLastRedrawRegion(), std::vector<CRect>{CRect(100, 50, 120, 70)});
    // The partial redraw gives the same pixels as a full one: the last frame's grey (9).
    const uint32_t partial = pixelAt(window.frame->getBackBuffer(), 110, 60);
    EXPECT_EQ(partial & 0xFF, 9u);
    window.frame->invalid();
    window.frame->idle();
    // A full redraw must give the same pixel as the partial one. At 10, 10 the panel background
    // 10, 20, 30 appears packed as 0xFF0A141E.
    EXPECT_EQ(pixelAt(window.frame->getBackBuffer(), 110, 60), partial);
    EXPECT_EQ(pixelAt(window.frame->getBackBuffer(), 10, 10), 0xFF0A141Eu);
}

TEST(ViewTree, ManyScatteredChangesCollapseIntoTheirBoundingBox)
{
    OffscreenFrame window({0, 0, 1000, 1000});
    window.frame->idle();
    // Forty 5 × 5 squares every 20 units along the diagonal; the last is 780..785, so the bounding
    // box ends at 785. Merging keeps the region to at most 16 rectangles.
    for (int i = 0; i < 40; ++i)
        window.frame->invalidRect({i * 20.0, i * 20.0, i * 20.0 + 5, i * 20.0 + 5});
    window.frame->idle();
    EXPECT_LE(window.frame->getLastRedrawRegion().size(), 16u);
    CRect all;
    for (const CRect& r : window.frame->getLastRedrawRegion())
        all.unite(r);
    EXPECT_EQ(all, CRect(0, 0, 785, 785));
}

TEST(ViewTree, TooltipAppearsAfterTheMouseRestsAndGoesWhenItMoves)
{
    ManualClock clock;
    OffscreenFrame window({0, 0, 400, 300});
    auto* view = new CView({100, 100, 200, 150});
    view->setTooltipText("Volume");
    window.frame->addView(view);
    window.frame->enableTooltips(true);
    window.frame->idle();
    window.move(150, 120, 0);
    // The tooltip appears after the mouse rests for 1000 ms of the manual clock: after 999 nothing
    // is drawn, and one more millisecond shows it.
    clock.advance(999);
    window.frame->idle();
    EXPECT_TRUE(window.frame->getLastRedrawRegion().empty());
    clock.advance(1);
    window.frame->idle();
    ASSERT_EQ(window.frame->getLastRedrawRegion().size(), 1u);
    const CRect tip = window.frame->getLastRedrawRegion().front();
    EXPECT_GT(tip.top, 120) << "below the pointer";
    window.move(20, 20, 0);
    window.frame->idle();
    // Moving away redraws exactly the rectangle the tooltip took.
    EXPECT_EQ(window.frame->getLastRedrawRegion(), std::vector<CRect>{tip}) << "the tooltip is wiped";
}
