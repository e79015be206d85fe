#pragma once
// Writes the UI description: bitmaps, fonts, colours and the one template "Orvo".

#include <string>

namespace orvo::gui
{

// The description as XML text, in VSTGUI's ui-description format.
std::string describeEditor();

} // namespace orvo::gui
