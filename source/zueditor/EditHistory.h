#pragma once
// The editor's undo and redo: a list of the user's gestures, each as what it changed before and
// after, with a cursor between the steps done and the steps taken back. It belongs to the
// instance, not to one open window, so closing and reopening the editor keeps it. It only
// records; the editor applies a step (through the same operations as an edit, so the host hears
// it). Host automation and SysEx received never reach it: only the editor's gestures are pushed.
// UI thread only, but for forgetSoon.

#include "zulib/patch/Single.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// One parameter of one gesture, as normalized host values.
struct ParameterChange
{
    uint32_t id = 0;
    float before = 0;
    float after = 0;
};

// What one gesture changed: parameters of the single that was current (a knob from grab to
// release, a menu pick, a key, a name edit), or whole singles of the bank (a reset, an import, a
// drop), kept as the records before and after.
struct EditStep
{
    std::string label; // what the LCD names: "S1 LEVEL", "NAME", "IMPORT"
    uint32_t single = 0;
    std::vector<ParameterChange> parameters;
    std::optional<std::string> nameBefore; // a name edit also sets the name as text
    std::optional<std::string> nameAfter;
    uint32_t firstSingle = 0;
    std::vector<zulib::Single> singlesBefore;
    std::vector<zulib::Single> singlesAfter;

    bool changesSingles() const { return !singlesBefore.empty(); }
    bool changesAnything() const;
};

class EditHistory
{
public:
    // Steps kept; the oldest go first.
    static constexpr size_t kCapacity = 200;

    // A new gesture: the steps taken back are forgotten.
    void push(EditStep step);
    // The step an undo would take back (null: nothing to undo); undone() moves the cursor.
    const EditStep* nextUndo();
    void undone();
    // The step a redo would do again (null: nothing to redo); redone() moves the cursor.
    const EditStep* nextRedo();
    void redone();
    size_t size();
    void clear();
    // Any thread: the whole bank was replaced (a project or preset loaded), so no step applies
    // any more; the steps go at the next use on the editor's thread.
    void forgetSoon() { m_stale.store(true); }

private:
    void settle();

    std::deque<EditStep> m_steps;
    size_t m_done = 0; // steps [0, m_done) are done, the rest taken back
    std::atomic<bool> m_stale{false};
};
