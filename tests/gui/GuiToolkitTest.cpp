// The embedded description read by the view toolkit's own loader, as the editor reads it: it
// parses, every attribute is understood, and the views the editor looks up come out with their
// classes, bitmaps and sizes.

#include "GuiResources.h"
#include "LogCapture.h"

#include "platform/vstgui/vstgui.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

using namespace VSTGUI;

TEST(GuiThroughToolkit, BuildsTheWholeWindowWithoutASkippedAttribute)
{
    testsupport::LogCapture log;
    auto* description = new UIDescription(orvoGuiResources());
    ASSERT_TRUE(description->parse()) << description->getParseError();
    auto* root = dynamic_cast<CViewContainer*>(description->createView("Orvo"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getWidth(), 2560);
    EXPECT_EQ(root->getHeight(), 1440);
    ASSERT_NE(root->getBackground(), nullptr);

    std::map<std::string, CView*> first;
    root->forEachViewDeep(
        [&](CView* view)
        {
            const std::string name = view->getCustomViewName();
            if (!name.empty() && first.count(name) == 0)
                first[name] = view;
        });
    // A bitmap without its PNG, an unknown class or attribute would each have left a line.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    ASSERT_NE(dynamic_cast<CViewContainer*>(first["fontExport"]), nullptr);
    EXPECT_EQ(dynamic_cast<CViewContainer*>(first["fontExport"])->getNbViews(), 91u);
    EXPECT_NE(dynamic_cast<CAnimKnob*>(first["Param_SourceS1EnvAttack"]), nullptr);
    EXPECT_NE(dynamic_cast<COptionMenu*>(first["Param_PolyMode"]), nullptr);
    EXPECT_NE(dynamic_cast<CTextEdit*>(first["searchSingle"]), nullptr);
    EXPECT_NE(dynamic_cast<CKickButton*>(first["btModePlay"]), nullptr);
    EXPECT_EQ(first["resizeHandle"]->getBackground()->getWidth(), 122);
    EXPECT_EQ(first["throttle"]->getViewSize().left, 246.0001);
    root->forget();
    description->forget();
}

} // namespace
