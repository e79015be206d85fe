// The demo played through Orvo_Win32.dll or Orvo_Win64.dll under Wine, exactly as orvo-render
// plays it through Orvo.so on Linux, must give the same sound: the reference is the Linux
// module's render in 32-bit float, written by the build. The Windows render is kept beside it
// (demo-win32.wav or demo-win64.wav) for listening.

#include "DemoSong.h"
#include "FloatWav.h"
#include "HostFixture.h"
#include "Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// Both builds compute in SSE2 single and double precision from the same code and link the same
// libresample source; what could differ is the C library's mathematics (glibc against
// mingw-w64's), which builds the engine's tables and the converter's filter. Measured over the
// whole demo: no difference at all. The allowance (-120 dBFS) only keeps a rounding change in
// a future C library from failing the check; anything audible is far above it.
constexpr double kTolerance = 1e-6;

#ifdef _WIN64
constexpr const char* kRenderFile = "demo-win64.wav";
#else
constexpr const char* kRenderFile = "demo-win32.wav";
#endif

TEST(OrvoWindowsDemo, SoundsLikeTheLinuxModuleSampleForSample)
{
    win32test::StereoFloat reference;
    ASSERT_TRUE(win32test::readFloatWav(vsttest::besideTestProgram("demo-linux.wav"), reference));
    ASSERT_EQ(reference.sampleRate, 44100);

    auto plugin = vsttest::startedOrvo(44100, 512);
    ASSERT_TRUE(plugin);
    win32test::StereoFloat rendered;
    rendered.sampleRate = 44100;
    render::RenderResult result;
    const bool complete = render::renderTimeline(
        *plugin, render::demoTimeline(44100), render::RenderSettings{},
        [&](const float* left, const float* right, int32_t frames)
        {
            rendered.left.insert(rendered.left.end(), left, left + frames);
            rendered.right.insert(rendered.right.end(), right, right + frames);
            return true;
        },
        [](int64_t, int64_t) {}, result);
    ASSERT_TRUE(complete);
    EXPECT_TRUE(win32test::writeFloatWav(vsttest::besideTestProgram(kRenderFile), rendered));

    ASSERT_EQ(rendered.left.size(), reference.left.size());
    ASSERT_GT(result.peak, 0.1f);
    double largest = 0, squares = 0;
    size_t worst = 0;
    for (size_t i = 0; i < rendered.left.size(); ++i)
        for (double difference :
             {double(rendered.left[i]) - reference.left[i], double(rendered.right[i]) - reference.right[i]})
        {
            squares += difference * difference;
            if (std::fabs(difference) > largest)
            {
                largest = std::fabs(difference);
                worst = i;
            }
        }
    const double rms = std::sqrt(squares / (2.0 * static_cast<double>(rendered.left.size())));
    std::printf("Windows against Linux render: largest difference %.3g at frame %zu, rms %.3g, peak %.3f\n",
                largest, worst, rms, static_cast<double>(result.peak));
    EXPECT_LE(largest, kTolerance) << "at frame " << worst;
}

} // namespace
