#pragma once
// The built-in demo through the module at the engine's rate: the loudness of each section and
// the clicks a listener would hear.

#include "platform/vst24/VstHost.h"

#include <string>

namespace audit
{

// Renders the demo and appends its section to `report` (markdown). False with a message when
// the module refuses an instance.
bool auditDemo(const vst24::PluginModule& module, std::string& report, std::string& error);

} // namespace audit
