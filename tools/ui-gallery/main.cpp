// orvo-ui-gallery: renders the sample description with every control kind to PNG files for a
// person to look at: the whole window at zoom 1.0, 0.5 and 0.4, an open menu with a submenu, and
// a text field being edited.
//   orvo-ui-gallery [output directory]   (default: ui-gallery)

#include "SampleDescription.h"
#include "platform/vstgui/vstgui.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace VSTGUI;

namespace
{
// Returns the first view in visit order whose custom name matches, or nullptr if none does. The
// found check keeps later views with the same name, such as a knob's overlay label, from replacing
// the first match.
CView* findView(CViewContainer* root, const std::string& name)
{
    CView* found = nullptr;
    root->forEachViewDeep(
        [&](CView* view)
        {
            if (found == nullptr && view->getCustomViewName() == name)
                found = view;
        });
    return found;
}

// Builds a fresh description and view tree for each image, so one render's interaction cannot
// affect another. It returns false if parsing fails, the Gallery template gives no container, or
// the PNG cannot be written.
bool render(const std::filesystem::path& directory, double zoom, const std::string& file,
            const std::function<void(CFrame*, CViewContainer*)>& interact = {})
{
    // sample stays alive for the whole function, because the resource table's entries point into
    // its members.
    uisample::SampleDescription sample;
    auto* description = new UIDescription(sample.resources());
    if (!description->parse())
    {
        std::fprintf(stderr, "orvo-ui-gallery: the sample description does not parse: %s\n",
                     description->getParseError().c_str());
        description->forget();
        return false;
    }
    auto* root = dynamic_cast<CViewContainer*>(description->createView("Gallery"));
    description->forget();
    if (root == nullptr)
        return false;
    uisample::fillSampleViews(root);
    // The frame matches the template's 2560 × 1440 design size, and setZoom then scales it.
    auto* frame = new CFrame({0, 0, 2560, 1440}, nullptr);
    frame->addView(root);
    frame->setZoom(zoom);
    frame->open(nullptr, PlatformType::kOffscreen);
    // The interaction runs after open and before the PNG is written, so its effects appear in the
    // image.
    if (interact)
        interact(frame, root);
    const std::string path = (directory / file).string();
    const bool written = frame->writePng(path);
    frame->forget();
    if (written)
        std::printf("%s\n", path.c_str());
    return written;
}

CPoint windowCentre(CView* view)
{
    return view->getGlobalTransform().transformed(view->getViewSize().getCenter());
}
} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path directory = argc > 1 ? argv[1] : "ui-gallery";
    std::error_code error;
    // The error_code overload stops a failure from throwing. An unusable directory then shows up
    // as failed writes and exit code 1.
    std::filesystem::create_directories(directory, error);
    // Each render call comes before `&& ok`, so every image is attempted even if an earlier one
    // failed.
    bool ok = render(directory, 1.0, "gallery-zoom-100.png");
    ok = render(directory, 0.5, "gallery-zoom-050.png") && ok;
    ok = render(directory, 0.4, "gallery-zoom-040.png") && ok;
    ok = render(directory, 0.5, "gallery-menu-open.png",
                [](CFrame* frame, CViewContainer* root)
                {
                    const CPoint menu = windowCentre(findView(root, "menuGroups"));
                    frame->onPlatformMouseDown(menu, kLButton);
                    frame->onPlatformMouseUp(menu, kLButton);
                    // Hover the "Saw" submenu: the fourth row of the popup.
                    const CRect popup = frame->getMenuPopupBounds();
                    // With an offset of 8 and a row height of 22, 3.5 rows lands in the middle of
                    // the fourth row. The popup's rows are "012 Saw 2", "Basic Wave Group", "Sine"
                    // and "Saw".
                    frame->onPlatformMouseMoved({popup.left + 40, popup.top + 8 + 3.5 * 22}, 0);
                    frame->onPlatformMouseMoved({popup.left + 44, popup.top + 8 + 3.5 * 22}, 0);
                }) &&
         ok;
    ok = render(directory, 0.5, "gallery-text-edit.png",
                [](CFrame* frame, CViewContainer* root)
                {
                    const CPoint field = windowCentre(findView(root, "name"));
                    frame->onPlatformMouseDown(field, kLButton);
                    frame->onPlatformMouseUp(field, kLButton);
                    // After the click, the keys send End, then type a space and '2', then
                    // Shift+Left.
                    for (VstKeyCode key : {VstKeyCode{0, VKEY_END, 0}, VstKeyCode{' ', VKEY_SPACE, 0},
                                           VstKeyCode{'2', 0, 0}, VstKeyCode{0, VKEY_LEFT, MODIFIER_SHIFT}})
                        frame->onKeyDown(key);
                }) &&
         ok;
    // Exits with 1 if any of the five images failed.
    return ok ? 0 : 1;
}
