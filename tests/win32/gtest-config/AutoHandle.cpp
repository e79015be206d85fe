/*
 * Gives the single-threaded build's handle owner its CloseHandle call.
 */
#include "gtest/gtest.h"

#include <windows.h>

namespace testing::internal
{

void AutoHandle::closeKernelHandle(Handle handle)
{
    ::CloseHandle(handle);
}

} // namespace testing::internal
