#pragma once
// The view toolkit the editor is written against, in one include.
//
// Threads: everything here runs on the one thread that calls the editor's operations (open,
// idle, close, keys). Views, bitmaps, timers and frames are never touched from another thread;
// changes that arrive elsewhere must be recorded and applied from idle.

#include "platform/vstgui/BaseObject.h"
#include "platform/vstgui/Bitmap.h"
#include "platform/vstgui/Control.h"
#include "platform/vstgui/DrawContext.h"
#include "platform/vstgui/FileSelector.h"
#include "platform/vstgui/Font.h"
#include "platform/vstgui/Frame.h"
#include "platform/vstgui/Geometry.h"
#include "platform/vstgui/GraphicsPath.h"
#include "platform/vstgui/KickButton.h"
#include "platform/vstgui/Knob.h"
#include "platform/vstgui/OptionMenu.h"
#include "platform/vstgui/ResourceTable.h"
#include "platform/vstgui/TextEdit.h"
#include "platform/vstgui/TextLabel.h"
#include "platform/vstgui/Timer.h"
#include "platform/vstgui/UIDescription.h"
#include "platform/vstgui/View.h"
#include "platform/vstgui/ViewContainer.h"
