#include "zulib/engine/Oscillator.h"

namespace zulib::oscillator
{

namespace
{

template <bool Loop> Phase renderRun(const Zone& zone, Phase phase, Phase step, float* out, int count)
{
    // The loop kind is fixed for the run, so each sample is a read and one compare.
    Zone z = zone;
    z.loop = Loop;
    for (int n = 0; n < count; ++n)
    {
        out[n] = read(z, phase);
        phase = advance(z, phase, step);
    }
    return phase;
}

using RenderFunction = Phase (*)(const Zone&, Phase, const Step&, float*, int);

constexpr int kShortestWideRun = 32;

RenderFunction chooseRender()
{
    return avx2Available() ? renderAvx2 : renderPortable;
}

} // namespace

bool avx2Available()
{
#if defined(__x86_64__)
    static const bool available = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
#else
    return false;
#endif
}

Phase stepFromSamples(double samples)
{
    if (!(samples > 0.0)) // a NaN too
        return 0;
    const double fixed = samples * kPhaseOne + 0.5;
    if (fixed >= static_cast<double>(kMaxStep))
        return kMaxStep;
    return static_cast<Phase>(fixed);
}

Phase renderPortable(const Zone& zone, Phase phase, const Step& step, float* out, int count)
{
    return zone.loop ? renderRun<true>(zone, phase, step.one, out, count)
                     : renderRun<false>(zone, phase, step.one, out, count);
}

Phase render(const Zone& zone, Phase phase, const Step& step, float* out, int count)
{
    // Setting up eight lanes costs about what a short run saves: the plug-in core's 16-sample
    // runs are quicker one sample at a time.
    static const RenderFunction chosen = chooseRender();
    if (count < kShortestWideRun)
        return renderPortable(zone, phase, step, out, count);
    return chosen(zone, phase, step, out, count);
}

} // namespace zulib::oscillator
