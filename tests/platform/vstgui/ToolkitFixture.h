#pragma once
// Shared pieces of the toolkit tests: PNG bytes drawn on the spot, a clock the test moves by hand,
// listeners that record what they hear, and an offscreen frame with events in window pixels.

#include "platform/vstgui/vstgui.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace toolkittest
{

// PNG bytes of a width × height image; paint draws on it (default: opaque grey).
inline std::vector<unsigned char> makePng(int width, int height,
                                          const std::function<void(cairo_t*)>& paint = {})
{
    return VSTGUI::paintPng(width, height, paint ? paint : [](cairo_t* cairo) {
        cairo_set_source_rgb(cairo, 0.5, 0.5, 0.5);
        cairo_paint(cairo);
    });
}

// A vertical strip of frames, frame k filled with grey level k (so a pixel tells the frame).
inline std::vector<unsigned char> makeStripPng(int width, int frameHeight, int frames)
{
    return makePng(width, frameHeight * frames,
                   [&](cairo_t* cairo)
                   {
                       for (int k = 0; k < frames; ++k)
                       {
                           cairo_set_source_rgb(cairo, k / 255.0, k / 255.0, k / 255.0);
                           cairo_rectangle(cairo, 0, k * frameHeight, width, frameHeight);
                           cairo_fill(cairo);
                       }
                   });
}

// The test's own clock: the toolkit reads it through the platform seam.
class ManualClock
{
public:
    ManualClock()
    {
        s_now = 1000;
        VSTGUI::platform::setClock([] { return s_now; });
    }
    ~ManualClock() { VSTGUI::platform::setClock(nullptr); }
    void advance(uint64_t milliseconds) { s_now += milliseconds; }

private:
    static inline uint64_t s_now = 0;
};

struct RecordingListener : VSTGUI::IControlListener
{
    std::vector<std::string> events;
    std::vector<float> values;
    std::function<void(VSTGUI::CControl*)> onChange;

    void valueChanged(VSTGUI::CControl* control) override
    {
        events.push_back("changed");
        values.push_back(control->getValue());
        if (onChange)
            onChange(control);
    }
    void controlBeginEdit(VSTGUI::CControl*) override { events.push_back("begin"); }
    void controlEndEdit(VSTGUI::CControl*) override { events.push_back("end"); }
};

struct RecordingEditor : VSTGUI::VSTGUIEditorInterface
{
    std::vector<std::string> events;
    bool acceptSizes = true;
    int32_t knobMode = 2;

    void beginEdit(int32_t index) override { events.push_back("beginEdit " + std::to_string(index)); }
    void endEdit(int32_t index) override { events.push_back("endEdit " + std::to_string(index)); }
    int32_t getKnobMode() const override { return knobMode; }
    bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect&) override
    {
        events.push_back("size " + std::to_string(int(newSize.getWidth())) + "x" +
                         std::to_string(int(newSize.getHeight())));
        return acceptSizes;
    }
};

// A frame opened offscreen; forgets it at the end.
struct OffscreenFrame
{
    VSTGUI::CFrame* frame;

    explicit OffscreenFrame(const VSTGUI::CRect& size, VSTGUI::VSTGUIEditorInterface* editor = nullptr)
        : frame(new VSTGUI::CFrame(size, editor))
    {
        frame->open(nullptr, VSTGUI::PlatformType::kOffscreen);
    }
    ~OffscreenFrame() { frame->forget(); }
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    void down(double x, double y, uint32_t buttons = VSTGUI::kLButton)
    {
        frame->onPlatformMouseDown({x, y}, buttons);
    }
    void move(double x, double y, uint32_t buttons = VSTGUI::kLButton)
    {
        frame->onPlatformMouseMoved({x, y}, buttons);
    }
    void up(double x, double y, uint32_t buttons = VSTGUI::kLButton)
    {
        frame->onPlatformMouseUp({x, y}, buttons);
    }
    void click(double x, double y, uint32_t buttons = VSTGUI::kLButton)
    {
        down(x, y, buttons);
        up(x, y, buttons);
    }
    void key(uint8_t virt, int32_t character = 0, uint8_t modifier = 0)
    {
        VSTGUI::VstKeyCode code{character, virt, modifier};
        frame->onKeyDown(code);
        frame->onKeyUp(code);
    }
    void type(const std::string& text)
    {
        for (char c : text)
            key(0, c);
    }
};

// The ARGB pixel at (x, y) of a cairo image surface.
inline uint32_t pixelAt(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

} // namespace toolkittest
