#pragma once
// MIDI learn in the editor: a right click on a knob, menu or key opens its controller menu
// ("Learn MIDI controller", "Forget controller"); the LCD tells what happened ("CC 74 > S1 LEVEL",
// "CC 7 IS RESERVED"), and the marks over the controls show which are bound and which waits for
// a controller. The bindings themselves live in the instance (the plug-in core); the editor keeps
// a copy for drawing, read again whenever they change. UI thread only.

#include "platform/vstgui/vstgui.h"
#include "zulib/engine/ControllerMap.h"

#include <cstdint>
#include <memory>
#include <string>

class ZuEditor;
class uiLearnMarks;

class uiMidiLearn : public VSTGUI::IControlListener
{
public:
    static constexpr const char* kLearnEntry = "Learn MIDI controller";
    static constexpr const char* kForgetEntry = "Forget controller";
    // Entries of the menu: a title naming the parameter (and its controller), then the two
    // commands.
    static constexpr int32_t kLearnIndex = 1;
    static constexpr int32_t kForgetIndex = 2;

    // Puts the marks over every view of root (as its last child, which the frame owns).
    uiMidiLearn(ZuEditor* editor, VSTGUI::CViewContainer* root);
    ~uiMidiLearn() override;
    uiMidiLearn(const uiMidiLearn&) = delete;
    uiMidiLearn& operator=(const uiMidiLearn&) = delete;

    // Opens the controller menu of parameter id at a point of the window; false without frame.
    bool openMenu(uint32_t id, VSTGUI::CPoint where);
    // The menu opened last (null before the first).
    VSTGUI::COptionMenu* getMenu() const { return m_menu.get(); }

    // What the menu's two commands do.
    void learn(uint32_t id);
    void forget(uint32_t id);

    // Reads the instance's controllers again.
    void reload();
    // The LCD tells that controller now drives parameter id, or that it cannot be learned.
    void showLearned(uint32_t controller, uint32_t id);
    void showReserved(uint32_t controller);
    // Puts the marks where the bound and waiting parameters' views are shown now.
    void refreshMarks();

    // As last read: the controller of parameter id (-1: none), the parameter waiting (-1: none).
    int controllerOf(uint32_t id) const { return m_controllers.controllerOf(static_cast<int>(id)); }
    int32_t waitingParameter() const { return m_waiting; }
    uiLearnMarks* getMarks() const { return m_marks.get(); }

    // A pick in the menu.
    void valueChanged(VSTGUI::CControl* control) override;

private:
    // The LCD's two lines, or one when "top label" fits.
    void show(const std::string& top, uint32_t id);

    ZuEditor* m_editor;
    VSTGUI::CViewContainer* m_root;
    std::unique_ptr<uiLearnMarks> m_marks;
    VSTGUI::SharedPointer<VSTGUI::COptionMenu> m_menu;
    uint32_t m_menuParameter = 0;
    zulib::ControllerMap m_controllers;
    int32_t m_waiting = -1;
};
