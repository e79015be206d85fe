#pragma once
// The editor's embedded files: "gui_generated.xml" and every PNG bitmap it names, each found by
// its file name. Link orvo_gui_resources and include "GuiResources.h".

#include "ResourceTable.h"

VSTGUI::ResourceTable orvoGuiResources();
