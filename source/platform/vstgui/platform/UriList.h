#pragma once
// Reading the list of files another program drags onto a window: the "text/uri-list" form (one
// URI a line, lines ending in CR LF, "#" lines are comments). Only local files are taken.

#include <string>
#include <string_view>
#include <vector>

namespace VSTGUI::platform
{

// The local paths of the list's file URIs, in the list's order: "file:///a%20b.syx" and
// "file://localhost/a.syx" give "/a b.syx" and "/a.syx". Other schemes, files of other hosts
// and URIs with broken escapes are left out (one log line each).
std::vector<std::string> localPathsFromUriList(std::string_view list);

} // namespace VSTGUI::platform
