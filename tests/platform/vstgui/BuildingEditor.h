#pragma once
// A test editor for the VST 2.4 binding: open builds a frame with the test's build function and
// opens it in the host's window (or offscreen); close forgets it. A second open replaces it.

#include "platform/vstgui/editor/AEffGUIEditor.h"

#include <functional>

namespace toolkittest
{

class BuildingEditor : public VSTGUI::AEffGUIEditor
{
public:
    BuildingEditor(AudioEffect* effect, VSTGUI::PlatformType type, const VSTGUI::CRect& size)
        : AEffGUIEditor(effect), m_type(type), m_size(size)
    {
    }
    std::function<void(VSTGUI::CFrame*)> build;

    bool open(void* parent) override
    {
        if (m_frame != nullptr)
            close();
        AEffGUIEditor::open(parent);
        auto* frame = new VSTGUI::CFrame(m_size, this);
        if (build)
            build(frame);
        if (!frame->open(parent, m_type))
        {
            frame->forget();
            AEffGUIEditor::close();
            return false;
        }
        setFrame(frame);
        return true;
    }
    void close() override
    {
        if (m_frame != nullptr)
            m_frame->forget();
        setFrame(nullptr);
        AEffGUIEditor::close();
    }

private:
    VSTGUI::PlatformType m_type;
    VSTGUI::CRect m_size;
};

} // namespace toolkittest
