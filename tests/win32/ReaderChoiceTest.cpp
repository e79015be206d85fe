// Which wave reader the engine takes on Windows: the 64-bit module reads eight samples at a time
// with AVX2 whenever the processor and the system have it (the system must save the wide
// registers, which Windows reports as the processor feature), as the Linux module does; the
// 32-bit module keeps to the portable reader.

#include "zulib/engine/Oscillator.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <windows.h>

namespace
{

TEST(OscillatorReaderChoice, FollowsWhatWindowsReportsOfTheProcessor)
{
    const bool reported = IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != 0;
    std::printf("Windows reports AVX2: %s; the engine reads with the %s reader\n", reported ? "yes" : "no",
                zulib::oscillator::avx2Available() ? "AVX2" : "portable");
#ifdef _WIN64
    EXPECT_EQ(zulib::oscillator::avx2Available(), reported);
#else
    EXPECT_FALSE(zulib::oscillator::avx2Available());
#endif
}

} // namespace
