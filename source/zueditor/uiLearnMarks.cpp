#include "zueditor/uiLearnMarks.h"

#include <utility>

using namespace VSTGUI;

namespace
{
// Design units (the window shows them scaled by the zoom): big enough to read at a quarter.
constexpr double kTagWidth = 72;
constexpr double kTagHeight = 44;
constexpr double kRadius = 12;
constexpr double kLine = 4;
constexpr CColor kAmber{255, 170, 20, 255};
constexpr CColor kInk{30, 22, 10, 255};
} // namespace

// One tag.
class uiLearnMark : public CView
{
public:
    uiLearnMark(const uiLearnMarks::Mark& mark) : CView(mark.rect), m_text(mark.text), m_waiting(mark.waiting)
    {
        setMouseEnabled(false);
        setTransparency(true);
    }

    void draw(CDrawContext* context) override
    {
        CRect box = getViewSize();
        box.inset(kLine / 2, kLine / 2);
        CGraphicsPath* path = context->createGraphicsPath();
        if (path == nullptr)
            return;
        path->addRoundRect(box, kRadius);
        context->setDrawMode(kAntiAliasing);
        context->setLineWidth(kLine);
        context->setFrameColor(m_waiting ? kAmber : kInk);
        context->setFillColor(m_waiting ? kInk : kAmber);
        context->drawGraphicsPath(path, CDrawContext::kPathFilled);
        context->drawGraphicsPath(path, CDrawContext::kPathStroked);
        path->forget();
        const CFontDesc font("DejaVu Sans", kTagHeight * 0.62, kBoldFace);
        context->setFont(&font);
        context->setFontColor(m_waiting ? kAmber : kInk);
        context->drawString(m_text, getViewSize(), kCenterText);
        setDirty(false);
    }

private:
    std::string m_text;
    bool m_waiting;
};

uiLearnMarks::uiLearnMarks(CViewContainer* root) : m_root(root) {}

uiLearnMarks::~uiLearnMarks()
{
    show({});
}

CRect uiLearnMarks::tagRect(const CRect& control)
{
    // A knob's square leaves its top right corner free (the caption lies above it); a key or a
    // menu takes the tag across its top edge, over its frame rather than its text.
    const bool square = control.getWidth() < control.getHeight() * 1.5;
    const double top = square ? control.top : control.top - kTagHeight / 3;
    return CRect(control.right - kTagWidth, top, control.right, top + kTagHeight);
}

void uiLearnMarks::show(std::vector<Mark> marks)
{
    if (marks == m_marks || m_root == nullptr)
        return;
    for (uiLearnMark* view : m_views)
        m_root->removeView(view, true);
    m_views.clear();
    m_marks = std::move(marks);
    for (const Mark& mark : m_marks)
    {
        auto* view = new uiLearnMark(mark);
        if (m_root->addView(view))
            m_views.push_back(view);
        else
            view->forget();
    }
}
