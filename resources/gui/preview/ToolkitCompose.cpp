/*
 * Renders the editor window through VSTGUI itself rather than redrawing it. The "Orvo" template is
 * built from the embedded resource table, and PreviewState is applied to the live views. An
 * envelope view is added, and an offscreen frame writes the result to PNG. applyState walks the
 * view tree twice: the first pass applies the overrides by custom view name, and the second finds
 * the envelope placeholder and the source page.
 */
#include "Compose.h"

#include "GuiResources.h"
#include "Layout.h"

#include "platform/vstgui/vstgui.h"

#include <string>

namespace orvo::gui
{
namespace
{

using namespace VSTGUI;

// Checks run from more specific to more general, so a CTextEdit, which is also a CTextLabel, gets
// its own name. The names match the "@Class" suffixes of the state keys.
std::string className(CView* view)
{
    if (dynamic_cast<CAnimKnob*>(view) != nullptr)
        return "CAnimKnob";
    if (dynamic_cast<CKickButton*>(view) != nullptr)
        return "CKickButton";
    if (dynamic_cast<CTextEdit*>(view) != nullptr)
        return "CTextEdit";
    if (dynamic_cast<COptionMenu*>(view) != nullptr)
        return "COptionMenu";
    if (dynamic_cast<CTextLabel*>(view) != nullptr)
        return "CTextLabel";
    if (dynamic_cast<CViewContainer*>(view) != nullptr)
        return "CViewContainer";
    return "CView";
}

// The envelope graph as the editor draws it over "envdummy": the shape filled with its gradient.
class EnvelopeView : public CView
{
public:
    EnvelopeView(const CRect& size, const double values[5]) : CView(size)
    {
        for (int i = 0; i < 5; ++i)
            m_values[i] = values[i];
    }
    void draw(CDrawContext* context) override
    {
        const CRect r = getViewSize();
        // This is the same geometry as paintEnvelope, except every point is offset by the view's
        // left and top.
        const double w = r.getWidth(), h = r.getHeight(), seg = w / 5, bottom = r.top + h - 1;
        CGraphicsPath* path = context->createGraphicsPath();
        double x = r.left + m_values[0] * seg / 100;
        path->beginSubpath({x, bottom});
        x += m_values[1] * seg / 100;
        path->addLine({x, r.top});
        x += m_values[2] * seg / 100;
        const double ys = r.top + (1 - m_values[3] / 100) * (h - 1);
        path->addLine({x, ys});
        x += seg;
        path->addLine({x, ys});
        x += m_values[4] * seg / 100;
        path->addLine({x, bottom});
        path->closeSubpath();
        CGradient* gradient = CGradient::create(0, 1, CColor(0, 213, 65, 255), CColor(0, 85, 36, 255));
        context->fillLinearGradient(path, *gradient, {r.left, r.top}, {r.left, r.top + h});
        // The gradient and the path are reference-counted and released once the fill is done.
        gradient->forget();
        path->forget();
        setDirty(false);
    }

private:
    double m_values[5] = {};
};

void applyState(UIDescription* description, CViewContainer* root, const PreviewState& state)
{
    root->forEachViewDeep(
        [&](CView* view)
        {
            const std::string name = view->getCustomViewName();
            // Only views with a custom view name can be targeted by the state.
            if (name.empty())
                return;
            const std::string viewClass = className(view);
            // Hidden views stay in the tree and are only made invisible.
            if (state.hidden.count(name) != 0 || state.hidden.count(name + "@" + viewClass) != 0)
                view->setVisible(false);
            if (auto bitmap = findEntry(state.bitmaps, name, viewClass); bitmap != state.bitmaps.end())
                view->setBackground(description->getBitmap(bitmap->second));
            if (auto moved = state.origins.find(name); moved != state.origins.end())
            {
                // The origin override keeps the view's width and height and moves its mouseable
                // area along with it.
                const CRect size(CPoint(moved->second.x, moved->second.y),
                                 CPoint(view->getWidth(), view->getHeight()));
                view->setViewSize(size);
                view->setMouseableArea(size);
            }
            auto* knob = dynamic_cast<CAnimKnob*>(view);
            // The state value is passed to the knob as it is, converted to float.
            if (auto value = findEntry(state.knobValues, name, viewClass);
                knob && value != state.knobValues.end())
                knob->setValue(static_cast<float>(value->second));
            auto text = findEntry(state.texts, name, viewClass);
            // A menu gets the text as a new entry that is then selected; other labels, including
            // text edits, get it through setText.
            if (auto* menu = dynamic_cast<COptionMenu*>(view); menu && text != state.texts.end())
            {
                menu->addEntry(text->second);
                menu->setCurrent(0);
            }
            else if (auto* label = dynamic_cast<CTextLabel*>(view); label && text != state.texts.end())
                label->setText(text->second);
            auto color = findEntry(state.fontColors, name, viewClass);
            CColor fontColor;
            // The font colour is applied only to parameter displays, and only when the description
            // resolves the colour name.
            if (auto* display = dynamic_cast<CParamDisplay*>(view);
                display && color != state.fontColors.end() && description->getColor(color->second, fontColor))
                display->setFontColor(fontColor);
        });
    // The envelope graph lies over its placeholder, last in the source page.
    CView* placeholder = nullptr;
    CViewContainer* page = nullptr;
    // If several views share one of these names, the last one visited wins.
    root->forEachViewDeep(
        [&](CView* view)
        {
            if (view->getCustomViewName() == "envdummy")
                placeholder = view;
            if (view->getCustomViewName() == "edit_source")
                page = dynamic_cast<CViewContainer*>(view);
        });
    // The envelope view takes the placeholder's rectangle. Being added last to the page, it draws
    // above the page's other views.
    if (placeholder != nullptr && page != nullptr)
        page->addView(new EnvelopeView(placeholder->getViewSize(), state.envelope));
}

} // namespace

bool composeWindowThroughToolkit(const PreviewState& state, double zoom, const std::string& png)
{
    // Both failure paths release the description. On success, the frame takes the root view, and
    // the frame is released before the description.
    auto* description = new UIDescription(orvoGuiResources());
    if (!description->parse())
    {
        description->forget();
        return false;
    }
    auto* root = dynamic_cast<CViewContainer*>(description->createView("Orvo"));
    if (root == nullptr)
    {
        description->forget();
        return false;
    }
    applyState(description, root, state);
    // The frame has the unzoomed window size, and setZoom scales the rendering.
    auto* frame = new CFrame({0, 0, kWindowWidth, kWindowHeight}, nullptr);
    frame->addView(root);
    frame->setZoom(zoom);
    frame->open(nullptr, PlatformType::kOffscreen);
    const bool written = frame->writePng(png);
    frame->forget();
    description->forget();
    return written;
}

} // namespace orvo::gui
