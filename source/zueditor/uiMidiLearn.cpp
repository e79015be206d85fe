/*
 * Runs MIDI learn from the editor. openMenu pops a menu for one parameter, and valueChanged sends
 * the pick to learn or forget. Those call the plugin, reload the cached controllers and waiting
 * parameter, show a message on the LCD and rebuild the tags. refreshMarks makes a tag for each
 * shown view of every parameter that follows a controller or is waiting. uiLearnMarks puts those
 * tags over the controls. showLearned and showReserved only write to the display.
 */
#include "zueditor/uiMidiLearn.h"

#include "zueditor/ZuEditor.h"
#include "zueditor/uiDisplay.h"
#include "zueditor/uiLearnMarks.h"
#include "zulib/plugin/Plugin.h"

#include <memory>

using namespace VSTGUI;

namespace
{
constexpr size_t kColumns = uiDisplay::kColumns;

// For example, 74 gives "CC 74".
std::string controllerName(int controller)
{
    return "CC " + std::to_string(controller);
}

// Shown in the window: the view and every container above it visible.
bool shown(const CView* view)
{
    // Walks up through the parents: a hidden ancestor, such as another page's container, hides the
    // view.
    for (const CView* v = view; v != nullptr; v = v->getParentView())
    {
        if (!v->isVisible())
            return false;
    }
    return true;
}
} // namespace

uiMidiLearn::uiMidiLearn(ZuEditor* editor, CViewContainer* root)
    : m_editor(editor), m_root(root), m_marks(std::make_unique<uiLearnMarks>(root))
{
    reload();
    refreshMarks();
}

uiMidiLearn::~uiMidiLearn()
{
    // An open menu closes without a pick and no longer reports here.
    if (m_menu.get() != nullptr)
    {
        if (CFrame* frame = m_editor->getFrame(); frame != nullptr && frame->isMenuPopupOpen())
            frame->closeMenuPopup();
        m_menu->setListener(nullptr);
    }
}

bool uiMidiLearn::openMenu(uint32_t id, CPoint where)
{
    CFrame* frame = m_editor->getFrame();
    // Ids at or past the parameter count are refused.
    if (frame == nullptr || id >= static_cast<uint32_t>(zulib::kParameterCount))
        return false;
    // Reloaded so the title and the forget entry show the plugin's current state.
    reload();
    if (m_menu.get() != nullptr)
        m_menu->setListener(nullptr);
    m_menu = owned(new COptionMenu(CRect(), this));
    m_menuParameter = id;
    const int controller = controllerOf(id);
    std::string title = m_editor->parameterLabel(id);
    if (controller >= 0)
        title += ": " + controllerName(controller);
    m_menu->addEntry(new CMenuItem(title, CMenuItem::kTitle));
    m_menu->addEntry(kLearnEntry);
    CMenuItem* forgetEntry = m_menu->addEntry(kForgetEntry);
    // Forget is enabled when a controller is learned or a learn is waiting; on a waiting parameter
    // it cancels the learn.
    forgetEntry->setEnabled(controller >= 0 || m_waiting == static_cast<int32_t>(id));
    return m_menu->popup(frame, where);
}

void uiMidiLearn::valueChanged(CControl* control)
{
    // Only the result of the current menu is handled.
    if (control == nullptr || control != m_menu.get())
        return;
    const int32_t picked = m_menu->getLastResult();
    if (picked == kLearnIndex)
        learn(m_menuParameter);
    else if (picked == kForgetIndex)
        forget(m_menuParameter);
}

void uiMidiLearn::learn(uint32_t id)
{
    zulib::Plugin* plugin = m_editor->getPlugin();
    plugin->learnController(id);
    reload();
    if (uiDisplay* display = m_editor->getDisplay())
        display->showMessage("MOVE CONTROLLER", m_editor->parameterLabel(id));
    refreshMarks();
}

void uiMidiLearn::forget(uint32_t id)
{
    const int controller = controllerOf(id);
    // Both are read before forgetController changes the plugin and the reload below replaces the
    // cache.
    const bool waited = m_waiting == static_cast<int32_t>(id);
    zulib::Plugin* plugin = m_editor->getPlugin();
    // Returns silently only when the plugin reports nothing forgotten and the parameter had no
    // controller and was not waiting.
    if (!plugin->forgetController(id) && controller < 0 && !waited)
        return;
    reload();
    if (uiDisplay* display = m_editor->getDisplay())
    {
        const std::string top =
            controller >= 0 ? controllerName(controller) + " FORGOTTEN" : "LEARN CANCELLED";
        display->showMessage(top, m_editor->parameterLabel(id));
    }
    refreshMarks();
}

void uiMidiLearn::reload()
{
    zulib::Plugin* plugin = m_editor->getPlugin();
    m_controllers = plugin->getControllers();
    m_waiting = plugin->getLearningParameter();
}

void uiMidiLearn::showLearned(uint32_t controller, uint32_t id)
{
    show(controllerName(static_cast<int>(controller)) + " >", id);
}

void uiMidiLearn::showReserved(uint32_t controller)
{
    uiDisplay* display = m_editor->getDisplay();
    if (display == nullptr)
        return;
    const std::string name = controllerName(static_cast<int>(controller));
    const std::string full = name + " IS RESERVED";
    const std::string waiting =
        m_waiting >= 0 ? m_editor->parameterLabel(static_cast<uint32_t>(m_waiting)) : "";
    // "CC 7 IS RESERVED" is 16 characters and fits. "CC 120 IS RESERVED" is 18, so it becomes "CC
    // 120 RESERVED".
    display->showMessage(full.size() <= kColumns ? full : name + " RESERVED", waiting);
}

void uiMidiLearn::show(const std::string& top, uint32_t id)
{
    uiDisplay* display = m_editor->getDisplay();
    if (display == nullptr)
        return;
    const std::string label = m_editor->parameterLabel(id);
    const std::string oneLine = top + " " + label;
    if (oneLine.size() <= kColumns)
        display->showMessage(oneLine, {});
    else
        display->showMessage(top, label);
}

void uiMidiLearn::refreshMarks()
{
    std::vector<uiLearnMarks::Mark> marks;
    if (m_root != nullptr)
    {
        // The marks are children of the root: its content coordinates are theirs.
        const CGraphicsTransform fromWindow =
            (m_root->getGlobalTransform() * m_root->getContentToParentTransform()).inverse();
        for (uint32_t id = 0; id < static_cast<uint32_t>(zulib::kParameterCount); ++id)
        {
            const int controller = controllerOf(id);
            const bool waiting = m_waiting == static_cast<int32_t>(id);
            if (controller < 0 && !waiting)
                continue;
            // Each shown view of the parameter gets its own tag, so a parameter on two visible
            // controls gets two tags.
            for (CView* view : m_editor->viewsOf(id))
            {
                if (view == nullptr || !shown(view))
                    continue;
                const CRect rect = (fromWindow * view->getGlobalTransform()).transformed(view->getViewSize());
                marks.push_back(
                    {uiLearnMarks::tagRect(rect), waiting ? "?" : std::to_string(controller), waiting});
            }
        }
    }
    // uiLearnMarks::show rebuilds the tag views only when this list differs from the one shown.
    m_marks->show(std::move(marks));
}
