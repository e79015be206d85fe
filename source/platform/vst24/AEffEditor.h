#pragma once
// The editor an effect registers with setEditor: the host asks it for its rectangle, opens it in
// a parent window it owns, calls idle regularly from its UI thread, forwards keys and closes it.
// The defaults describe an editor that cannot open.

#include "platform/vst24/Vst24Types.h"

class AudioEffect;
struct VstKeyCode;

class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : m_effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    AudioEffect* getEffect() const { return m_effect; }

    // Stores the address of the editor's own rectangle in *rect; false when it has none.
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    // Opens the editor inside the host's parent window (an X11 window id on Linux).
    virtual bool open(void* parentWindow)
    {
        m_systemWindow = parentWindow;
        return false;
    }
    virtual void close() { m_systemWindow = nullptr; }
    virtual bool isOpen() const { return m_systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode&) { return false; }
    virtual bool onKeyUp(VstKeyCode&) { return false; }
    virtual bool setKnobMode(int32_t) { return false; }

protected:
    AudioEffect* m_effect;
    void* m_systemWindow = nullptr;
};
