#pragma once
// An editor on a real plug-in core, in a frame without a platform window: the host adapter's
// part is played by a listener that applies edits as automation (recording begin and end of
// each held control), the core's host by one that feeds values back and keeps the SysEx sent.
// The toolkit's clock is the test's own.

#include "LogCapture.h"
#include "zueditor/ZuEditor.h"
#include "zueditor/uiDisplay.h"
#include "zulib/plugin/Plugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zueditortest
{

inline uint64_t g_now = 0;
inline uint64_t testClock()
{
    return g_now;
}

// The core's host: reported values come back through setParameter, as the VST adapter does.
class CoreHost : public zulib::IPluginListener
{
public:
    void onProgramChanged(uint32_t) override {}
    void onSingleChanged(uint32_t) override {}
    void onCurrentSingleParametersChanged(uint32_t) override {}
    void sendSysex(const zulib::MidiEvent& event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sent.push_back(event.sysex);
    }
    void onSinglesChanged(uint32_t, uint32_t) override {}
    void onParameterChanged(uint32_t index, float value) override
    {
        if (plugin != nullptr)
            plugin->setParameter(index, value);
    }
    void getAdditionalState(std::vector<uint8_t>&) override {}
    void setAdditionalState(const std::vector<uint8_t>&) override {}

    zulib::Plugin* plugin = nullptr;
    std::vector<std::vector<uint8_t>> sent;

private:
    std::mutex m_mutex;
};

// The glue's part: edits become automation (core setParameter), held controls begin and end
// an edit; every step is journalled.
class Glue : public ZuEditorListener, public VSTGUI::VSTGUIEditorInterface
{
public:
    void onParameterEdited(uint32_t id, float value) override
    {
        journal.push_back("edit " + std::to_string(id));
        edits.push_back({id, value});
        if (plugin != nullptr)
            plugin->setParameter(id, value);
    }
    void onEditorResized() override { ++resized; }
    void beginEdit(int32_t index) override { journal.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { journal.push_back("end " + std::to_string(index)); }
    int32_t getKnobMode() const override { return 2; }

    struct Edit
    {
        uint32_t id;
        float value;
    };
    zulib::Plugin* plugin = nullptr;
    std::vector<Edit> edits;
    std::vector<std::string> journal;
    int resized = 0;
};

class EditorTest : public ::testing::Test
{
protected:
    EditorTest() : plugin(host)
    {
        host.plugin = &plugin;
        glue.plugin = &plugin;
        g_now = 0;
        VSTGUI::platform::setClock(&testClock);
    }
    ~EditorTest() override
    {
        editor.reset();
        VSTGUI::platform::setClock(nullptr);
    }

    ZuEditor& open(EditorRect rect = {0, 0, 1280, 720})
    {
        editor = std::make_unique<ZuEditor>(&plugin, nullptr, &glue, &glue, rect);
        return *editor;
    }
    VSTGUI::CFrame& frame() { return *editor->getFrame(); }
    template <class T> T* view(const std::string& name) { return editor->initView<T>(name); }

    // One idle of the host: what other threads left, then the frame's work.
    void idle()
    {
        editor->applyPendingChanges();
        frame().idle();
    }
    void advance(uint64_t milliseconds)
    {
        g_now += milliseconds;
        idle();
    }
    VSTGUI::CPoint centreOf(VSTGUI::CView* target)
    {
        const VSTGUI::CRect& size = target->getViewSize();
        VSTGUI::CPoint point{(size.left + size.right) / 2, (size.top + size.bottom) / 2};
        return target->localToFrame(point);
    }
    void click(VSTGUI::CView* target, VSTGUI::CButtonState buttons = VSTGUI::kLButton)
    {
        ASSERT_NE(target, nullptr);
        const VSTGUI::CPoint point = centreOf(target);
        frame().onPlatformMouseDown(point, buttons);
        frame().onPlatformMouseUp(point, buttons);
        idle();
    }
    // A host change, shown with the next idle.
    void setPlain(uint32_t id, float plain)
    {
        plugin.setParameter(id, zulib::parameterDescriptions[id].normalize(plain));
        idle();
    }
    int plainOf(uint32_t id)
    {
        return zulib::roundParameterValue(
            zulib::parameterDescriptions[id].denormalize(plugin.getParameter(id)));
    }

    CoreHost host;
    zulib::Plugin plugin;
    Glue glue;
    std::unique_ptr<ZuEditor> editor;
};

} // namespace zueditortest
