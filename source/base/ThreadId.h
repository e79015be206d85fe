#pragma once
// A number for the calling thread, different from every other live thread's and never 0; no
// allocation and no thread-local variable (a Windows module cannot keep those safely once it is
// unloaded), so the audio thread may ask.

#include <cstdint>

namespace base
{

uintptr_t currentThreadId();

} // namespace base
