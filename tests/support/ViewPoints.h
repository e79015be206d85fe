#pragma once
// Where a view of the editor lies in a window: read from the embedded UI description at the
// window's zoom, so tests can click on a view by its name.

#include "GuiResources.h"
#include "platform/vstgui/vstgui.h"

#include <string>

namespace testsupport
{

// The window point of the centre of the first view named name, with the design at zoom.
inline VSTGUI::CPoint windowPointOf(const std::string& name, double zoom)
{
    using namespace VSTGUI;
    auto description = owned(new UIDescription(orvoGuiResources()));
    if (!description->parse())
        return {-1, -1};
    auto* frame = new CFrame({0, 0, 2560 * zoom, 1440 * zoom}, nullptr);
    frame->addView(description->createView("Orvo"));
    CGraphicsTransform scaling;
    scaling.scale(zoom, zoom);
    frame->setTransform(scaling);
    CPoint point{-1, -1};
    frame->forEachViewDeep(
        [&](CView* view)
        {
            if (point.x < 0 && view->getCustomViewName() == name)
            {
                const CRect& size = view->getViewSize();
                point = {(size.left + size.right) / 2, (size.top + size.bottom) / 2};
                view->localToFrame(point);
            }
        });
    frame->forget();
    return point;
}

} // namespace testsupport
