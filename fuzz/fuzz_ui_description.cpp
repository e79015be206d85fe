// The UI-description loader on arbitrary bytes: parse, build every template's view tree with a
// small table of real bitmaps, and draw it into a small offscreen frame.

#include "platform/vstgui/vstgui.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
const std::vector<VSTGUI::EmbeddedResource>& resources()
{
    static const std::vector<unsigned char> strip = VSTGUI::paintPng(8, 40, {});
    static const std::vector<unsigned char> square = VSTGUI::paintPng(8, 8, {});
    static const std::string notPng = "not a png";
    static const std::vector<VSTGUI::EmbeddedResource> table = {
        {"strip.png", strip.data(), strip.size()},
        {"square.png", square.data(), square.size()},
        {"bad.png", reinterpret_cast<const unsigned char*>(notPng.data()), notPng.size()},
    };
    return table;
}
} // namespace

// fontconfig keeps a pattern for every font family it was asked about for the life of the process,
// out of reach of the leak checker; descriptions naming ever new families make that visible. It
// is the font library's own cache, not the loader's memory.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VSTGUI;
    auto* description = new UIDescription(std::span(data, size), resources());
    if (description->parse())
    {
        for (const std::string& name : description->getTemplateNames())
        {
            CView* view = description->createView(name);
            if (view == nullptr)
                continue;
            auto* frame = new CFrame({0, 0, 64, 48}, nullptr);
            frame->addView(view);
            frame->setZoom(0.5);
            frame->idle();
            frame->forget();
        }
    }
    description->forget();
    return 0;
}
