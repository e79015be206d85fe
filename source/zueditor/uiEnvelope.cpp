/*
 * Draws the envelope of the source selected in the editor. refreshValues reads delay, attack,
 * decay, sustain and release for that source from the plugin and converts them to plain units. It
 * marks the view dirty only when a value changed. draw builds one closed path from those cached
 * values and fills it with a vertical gradient.
 */
#include "zueditor/uiEnvelope.h"

#include "zueditor/ZuEditor.h"
#include "zulib/patch/Parameters.h"
#include "zulib/plugin/Plugin.h"

using namespace VSTGUI;

namespace
{
// First parameter id of each envelope stage for S1; S2..S4 follow at +1..+3.
constexpr uint32_t EnvDelayS1 = zulib::kSourceEnvDelayParameter;
constexpr uint32_t EnvAttackS1 = zulib::kSourceEnvAttackParameter;
constexpr uint32_t EnvDecayS1 = zulib::kSourceEnvDecayParameter;
constexpr uint32_t EnvSustainS1 = zulib::kSourceEnvSustainParameter;
constexpr uint32_t EnvReleaseS1 = zulib::kSourceEnvReleaseParameter;

constexpr CColor FillTop{0, 213, 65, 255};
constexpr CColor FillBottom{0, 85, 36, 255};
} // namespace

uiEnvelope::uiEnvelope(const CRect& size, ZuEditor* editor) : CControl(size, nullptr, 0), m_editor(editor)
{
    refreshValues();
}

void uiEnvelope::refreshValues()
{
    const uint32_t source = m_editor->getSelectedSource();
    const std::pair<uint32_t, float*> stages[] = {{EnvDelayS1, &m_delay},
                                                  {EnvAttackS1, &m_attack},
                                                  {EnvDecayS1, &m_decay},
                                                  {EnvSustainS1, &m_sustain},
                                                  {EnvReleaseS1, &m_release}};
    for (const auto& [first, stored] : stages)
    {
        // The source is added to the S1 id, so source 2 reads the id two above each S1 stage.
        const uint32_t id = first + source;
        const zulib::ParameterDescription& description = zulib::parameterDescriptions[id];
        // The normalized value becomes min + range × value; with min 0 and range 100, 0.25 gives
        // 25.
        const float value = description.min + description.range * m_editor->getPlugin()->getParameter(id);
        // Only an actual change marks the view dirty.
        if (value != *stored)
        {
            *stored = value;
            setDirty();
        }
    }
}

void uiEnvelope::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    const double left = size.left;
    const double top = size.top;
    const double width = size.getWidth();
    const double height = size.getHeight();
    // The width is split into five equal parts: delay, attack, decay, sustain and release. A time
    // value of 100 fills its whole part.
    const double segment = width / 5;
    // Bottom is the last pixel row inside the view.
    const double bottom = top + height - 1;
    // With width 200, a part is 40 pixels, so attack 50 takes 20 pixels.
    auto length = [segment](float value) { return value * segment / 100; };

    CGraphicsPath* path = context->createGraphicsPath();
    if (path == nullptr)
        return;
    const double x0 = left + length(m_delay);
    path->beginSubpath(CPoint(x0, bottom));
    const double x1 = x0 + length(m_attack);
    path->addLine(CPoint(x1, top));
    const double x2 = x1 + length(m_decay);
    // Sustain 100 is at the top and 0 at the bottom; with height 101, sustain 75 lies 25 pixels
    // below the top.
    const double sustainY = top + (1 - m_sustain / 100) * (height - 1);
    path->addLine(CPoint(x2, sustainY));
    const double x3 = x2 + segment;
    path->addLine(CPoint(x3, sustainY));
    const double x4 = x3 + length(m_release);
    path->addLine(CPoint(x4, bottom));
    // Closing draws the line back from the release end to the start, which closes the filled area.
    path->closeSubpath();

    CGradient* gradient = CGradient::create(0, 1, FillTop, FillBottom);
    context->setDrawMode(kAntiAliasing);
    // The gradient spans the full view height, whatever the envelope's shape.
    context->fillLinearGradient(path, *gradient, CPoint(left, top), CPoint(left, top + height));
    gradient->forget();
    path->forget();
    setDirty(false);
}
