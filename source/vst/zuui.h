#pragma once
// The editor the host sees: answers the host's editor requests (rectangle, open, idle, keys,
// close), creates a ZuEditor in the host's window on open and destroys it on close, remembers
// the window's size between openings (and for the bank chunk), turns the editor's edits into
// host automation and maps a few keys to the editor's pages and modes. UI thread only, except
// the remembered rectangle, which the bank chunk reads and writes from any thread.

#include "platform/vstgui/editor/AEffGUIEditor.h"
#include "zueditor/ZuEditor.h"

#include <memory>
#include <mutex>

class zuui : public VSTGUI::AEffGUIEditor, public ZuEditorListener
{
public:
    // Registers itself as the effect's editor, which sets the effect's has-editor flag.
    zuui(AudioEffectX* effect, zulib::Plugin* core);
    ~zuui() override;

    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    void idle() override;
    bool onKeyDown(::VstKeyCode& key) override;

    // --- ZuEditorListener ---------------------------------------------------------------------
    void onParameterEdited(uint32_t id, float value) override;
    void onEditorResized() override;

    // The size the next editor opens with (kept in step with an open window).
    EditorRect getRememberedRect() const;
    void setRememberedRect(const EditorRect& rect);
    ZuEditor* getZuEditor() const { return m_editor.get(); }
    // Any thread: a loaded state replaced the bank; undo and redo start afresh.
    void forgetHistory() { m_history.forgetSoon(); }

private:
    // Copies the open frame's size into the remembered and the host rectangle.
    void refreshFromFrame();
    bool consumeShortcut(char character);

    zulib::Plugin* m_core;
    bool m_open = false;
    std::unique_ptr<ZuEditor> m_editor;
    // Undo and redo outlive the window: every editor of this instance works on this history.
    EditHistory m_history;
    mutable std::mutex m_rectLock; // the chunk may read the rectangle on a host thread
    EditorRect m_rememberedRect;
};
