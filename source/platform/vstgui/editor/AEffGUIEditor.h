#pragma once
// The VST 2.4 editor binding: an AEffEditor the host drives (rectangle, open, idle, keys, close)
// whose frame is built by a derived editor. idle() is the frame's only pump; it does nothing
// before open or after close and is guarded against re-entry (some hosts call idle from inside
// their own callbacks). Edit gestures of held controls go to the effect (the host records
// automation between them). Before the frame changes size the host is asked: a host that can do
// "sizeWindow" resizes its window or refuses, which keeps the old size.
//
// Threads: every operation here runs on the host's UI thread, the one thread that touches views.

#include "platform/vst24/AEffEditor.h"
#include "platform/vst24/AudioEffectX.h"
#include "platform/vstgui/Frame.h"

namespace VSTGUI
{

class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface
{
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override = default;

    // The host rectangle: from the frame when one is set, else as last set.
    bool getRect(ERect** rect) override;
    // Stores the parent window; the derived editor builds and opens the frame.
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    bool onKeyDown(::VstKeyCode& key) override;
    bool onKeyUp(::VstKeyCode& key) override;
    // Keys come as the host sends them (the VST 2.4 key code, not the kit's own).
    // The knob mode is one setting shared by every editor of the module.
    bool setKnobMode(int32_t mode) override;
    int32_t getKnobMode() const override { return s_knobMode; }

    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    bool beforeSizeChange(const CRect& newSize, const CRect& oldSize) override;

    // The frame shown (not owned); null while closed.
    void setFrame(CFrame* frame) { m_frame = frame; }
    void* getParentWindow() const { return m_systemWindow; }
    AudioEffectX* getEffectX() const;
    // Sets the rectangle reported to the host (each coordinate truncated to int16).
    void setHostRect(const CRect& rect);
    const ERect& getHostRect() const { return m_hostRect; }

protected:
    ERect m_hostRect{};

private:
    static inline int32_t s_knobMode = 0; // circular until a host or editor says otherwise
};

} // namespace VSTGUI
