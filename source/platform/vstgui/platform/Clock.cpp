/*
 * Gives monotonic milliseconds from a replaceable source; setClock swaps it, and passing null
 * restores the steady clock.
 */
#include "platform/vstgui/platform/Platform.h"

#include <chrono>

namespace VSTGUI::platform
{
namespace
{
uint64_t steadyMilliseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

Clock g_clock = steadyMilliseconds;
} // namespace

uint64_t monotonicMilliseconds()
{
    return g_clock();
}

void setClock(Clock clock)
{
    g_clock = clock != nullptr ? clock : steadyMilliseconds;
}

} // namespace VSTGUI::platform
