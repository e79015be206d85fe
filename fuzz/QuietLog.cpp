// Linked into every fuzzer: the log is discarded for the whole run. Most inputs are refused, each
// with a log line, and printing millions of them would only slow the run down.

#include "base/log.h"

#include <string>

namespace
{

void discardLog(void*, std::string_view) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    base::setLogSink(discardLog, nullptr);
    return 0;
}
