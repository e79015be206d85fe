// The editor's drawing: a full redraw of the 2560 × 1440 sample design at zoom 0.5 and 1.0, the
// redraw after one knob changed (what a knob drag costs per step), and an idle call with nothing
// to do. Targets: a knob step under 2 ms and a full redraw under 30 ms at zoom 1.0.

#include "SampleDescription.h"
#include "platform/vstgui/vstgui.h"

#include <benchmark/benchmark.h>

using namespace VSTGUI;

namespace
{
struct SampleWindow
{
    uisample::SampleDescription sample;
    CFrame* frame = new CFrame({0, 0, 2560, 1440}, nullptr);
    CControl* knob = nullptr;

    explicit SampleWindow(double zoom)
    {
        auto* description = new UIDescription(sample.resources());
        description->parse();
        auto* root = dynamic_cast<CViewContainer*>(description->createView("Gallery"));
        description->forget();
        uisample::fillSampleViews(root);
        root->forEachViewDeep(
            [&](CView* view)
            {
                if (knob == nullptr && view->getCustomViewName() == "knob20")
                    knob = dynamic_cast<CAnimKnob*>(view);
            });
        frame->addView(root);
        frame->setZoom(zoom);
        frame->open(nullptr, PlatformType::kOffscreen);
        frame->idle();
    }
    ~SampleWindow() { frame->forget(); }
};

void BM_FullRedraw(benchmark::State& state)
{
    SampleWindow window(static_cast<double>(state.range(0)) / 100.0);
    for (auto _ : state)
    {
        window.frame->invalid();
        window.frame->idle();
    }
    state.SetLabel("zoom " + std::to_string(state.range(0)) + "%");
}
BENCHMARK(BM_FullRedraw)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_OneKnobChange(benchmark::State& state)
{
    SampleWindow window(static_cast<double>(state.range(0)) / 100.0);
    float value = 0;
    for (auto _ : state)
    {
        value = value >= 1.f ? 0.f : value + 1.f / 62.f;
        window.knob->setValue(value);
        window.frame->idle();
    }
    state.SetLabel("zoom " + std::to_string(state.range(0)) + "%");
}
BENCHMARK(BM_OneKnobChange)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_EmptyIdle(benchmark::State& state)
{
    SampleWindow window(1.0);
    for (auto _ : state)
        window.frame->idle();
}
BENCHMARK(BM_EmptyIdle)->Unit(benchmark::kMicrosecond);
} // namespace
