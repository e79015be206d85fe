#pragma once
// The marks of MIDI learn over the editor's controls: a small amber tag with the controller's
// number at the top right corner of every shown control whose parameter follows a controller, and
// an open tag with a question mark on the control that waits for one. Each tag is a view of its
// own above all others, taking no mouse events, so clicks reach the control beneath and the
// control's tooltip still shows everywhere but on the tag. UI thread only.

#include "platform/vstgui/vstgui.h"

#include <string>
#include <vector>

class uiLearnMark;

class uiLearnMarks
{
public:
    struct Mark
    {
        VSTGUI::CRect rect; // in the root's (design) coordinates
        std::string text;
        bool waiting = false;
        bool operator==(const Mark&) const = default;
    };

    // The tags become the last children of root.
    explicit uiLearnMarks(VSTGUI::CViewContainer* root);
    ~uiLearnMarks();
    uiLearnMarks(const uiLearnMarks&) = delete;
    uiLearnMarks& operator=(const uiLearnMarks&) = delete;

    // Replaces the tags when the marks differ from those shown.
    void show(std::vector<Mark> marks);
    const std::vector<Mark>& marks() const { return m_marks; }

    // Where the tag of a control whose rectangle (root coordinates) is control lies.
    static VSTGUI::CRect tagRect(const VSTGUI::CRect& control);

private:
    VSTGUI::CViewContainer* m_root;
    std::vector<Mark> m_marks;
    std::vector<uiLearnMark*> m_views; // children of the root
};
