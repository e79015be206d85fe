/*
 * Connects the host's editor requests to a ZuEditor. open builds one in the host's window and
 * hands its frame to the base editor, close saves the frame's size and destroys the editor, and
 * idle draws what the core reported in between. The remembered rectangle is guarded by a mutex and
 * carries the size from one opening to the next. refreshFromFrame keeps that rectangle and the
 * host's rectangle in step with an open frame. Keys go to undo and redo first, then to the page
 * shortcuts, unless a text field has the focus.
 */
#include "vst/zuui.h"

#include "base/log.h"
#include "platform/vstgui/Knob.h"
#include "platform/vstgui/TextEdit.h"

zuui::zuui(AudioEffectX* effect, zulib::Plugin* core) : AEffGUIEditor(effect), m_core(core)
{
    if (effect != nullptr)
        effect->setEditor(this);
}

zuui::~zuui()
{
    // The editor goes first, closing and releasing its frame; the frame pointer given to the base
    // is then cleared so it points at nothing closed.
    m_editor.reset();
    setFrame(nullptr);
}

EditorRect zuui::getRememberedRect() const
{
    // The bank chunk may read this from a host thread while the UI thread writes it, so every
    // access takes m_rectLock.
    std::lock_guard<std::mutex> lock(m_rectLock);
    return m_rememberedRect;
}

void zuui::setRememberedRect(const EditorRect& rect)
{
    std::lock_guard<std::mutex> lock(m_rectLock);
    m_rememberedRect = rect;
}

void zuui::refreshFromFrame()
{
    // Does nothing while no frame is open, so the remembered size keeps the last open window's
    // size.
    if (m_editor == nullptr || m_editor->getFrame() == nullptr)
        return;
    const VSTGUI::CRect& size = m_editor->getFrame()->getViewSize();
    setRememberedRect({size.left, size.top, size.right, size.bottom});
    setHostRect(size);
}

bool zuui::getRect(ERect** rect)
{
    // With a window open the host gets the frame's current size; otherwise it gets the size the
    // next open will use.
    if (m_editor != nullptr && m_editor->getFrame() != nullptr)
        refreshFromFrame();
    else
    {
        // Before the first open (and while closed) the size the editor will open with.
        const EditorRect remembered = getRememberedRect();
        setHostRect({remembered.left, remembered.top, remembered.right, remembered.bottom});
    }
    *rect = &m_hostRect;
    return true;
}

bool zuui::open(void* parentWindow)
{
    LOG_LINE("Opening GUI");
    AEffGUIEditor::open(parentWindow);
    // The new editor registers itself with the core; the old one (a second open without close)
    // unregisters when destroyed, so the new one registers again afterwards.
    auto editor = std::make_unique<ZuEditor>(m_core, parentWindow, this, this, getRememberedRect());
    // The new ZuEditor registered itself with the core in its constructor, and destroying it
    // unregisters, so the previous editor has to register again.
    if (!editor->isOpen())
    {
        // Destroying it unregisters it; an editor already open stays and registers again.
        editor.reset();
        if (m_editor != nullptr)
            m_core->setEditor(m_editor.get());
        else
            AEffGUIEditor::close();
        return false;
    }
    const bool replaced = m_editor != nullptr;
    m_editor = std::move(editor);
    m_editor->setHistory(&m_history);
    if (replaced)
        m_core->setEditor(m_editor.get());
    // The base editor works on the new editor's frame from now on.
    setFrame(m_editor->getFrame());
    m_open = true;
    setKnobMode(VSTGUI::kLinearMode);
    return true;
}

void zuui::close()
{
    // The frame's size is saved before the editor goes, so the next open and the bank chunk use
    // the size the user left.
    refreshFromFrame();
    m_editor.reset();
    setFrame(nullptr);
    AEffGUIEditor::close();
    m_open = false;
}

void zuui::idle()
{
    if (m_editor == nullptr)
        return;
    // Reported changes are shown before the base's idle work runs.
    m_editor->applyPendingChanges();
    AEffGUIEditor::idle();
}

bool zuui::onKeyDown(::VstKeyCode& key)
{
    VSTGUI::CFrame* frame = m_editor != nullptr ? m_editor->getFrame() : nullptr;
    // While a text field has the focus, keys go to the frame, so typing a name never triggers a
    // shortcut or an undo.
    const bool typing =
        frame != nullptr && dynamic_cast<VSTGUI::CTextEdit*>(frame->getFocusView()) != nullptr;
    if (m_editor != nullptr && !typing &&
        m_editor->handleHistoryKey(VSTGUI::VstKeyCode{key.character, key.virt, key.modifier}))
        return true;
    // Only the low byte of the character is used to pick a shortcut.
    if (m_editor != nullptr && !typing && consumeShortcut(static_cast<char>(key.character & 0xFF)))
        return true;
    return AEffGUIEditor::onKeyDown(key);
}

bool zuui::consumeShortcut(char character)
{
    switch (character)
    {
    case '1':
    case '2':
    case '3':
    case '4':
    {
        // '1' selects source 0, and '4' selects source 3.
        const auto source = static_cast<uint32_t>(character - '1');
        // The key of the page already shown goes on to the frame.
        if (source == m_editor->getSelectedSource() && m_editor->isSourcePageShown())
            return false;
        m_editor->selectSource(source);
        return true;
    }
    case '5':
    case 'C':
    case 'c':
        // showCommonPage always reports the key as used, but setEditMode reports it only when the
        // mode changed, so 'E' pressed in edit mode goes on to the frame.
        return m_editor->showCommonPage();
    case 'E':
    case 'e':
        return m_editor->setEditMode(true);
    case 'P':
    case 'p':
        return m_editor->setEditMode(false);
    default:
        return false;
    }
}

void zuui::onParameterEdited(uint32_t id, float value)
{
    // An edit in the editor becomes host automation for the same parameter index.
    if (m_effect != nullptr)
        m_effect->setParameterAutomated(static_cast<int32_t>(id), value);
}

void zuui::onEditorResized()
{
    // The new size of a resized or zoomed frame is kept for the next open and for the host.
    refreshFromFrame();
}
