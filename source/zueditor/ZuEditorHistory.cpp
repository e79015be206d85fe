// The editor's side of undo and redo: gestures become steps of the instance's EditHistory, and a
// step is applied again through the operations of an edit (the host's automation and the
// instrument's parameter-change message, or the core's single operations for whole singles).
// A step remembers the single it was made on: undoing it while another single is current first
// switches back to that single, so each single's edits are taken back where they were made.

#include "base/log.h"
#include "zueditor/ZuEditor.h"
#include "zueditor/uiDisplay.h"
#include "zueditor/uiSingles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

using namespace VSTGUI;

namespace
{
constexpr uint32_t kAmpModS1S2Id = 13;
constexpr uint32_t kAmpModS3S4Id = 14;
constexpr uint32_t kNameLength = 10;

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

// Gives the label used for undo steps and LCD messages. Ids below kNameLength all give "NAME", and
// ids at or past kIds give an empty string. Other ids give the description's group and name joined
// by a space and upper-cased, so group "Env" with name "Attack" gives "ENV ATTACK".
std::string ZuEditor::parameterLabel(uint32_t id) const
{
    if (id < kNameLength)
        return "NAME";
    if (id >= kIds)
        return {};
    const zulib::ParameterDescription& description = zulib::parameterDescriptions[id];
    return upper(description.group.empty() ? description.name : description.group + " " + description.name);
}

std::string ZuEditor::currentName() const
{
    zulib::Single single;
    // A single that getSingle cannot read gives an empty name.
    if (!m_plugin->getSingle(single, m_plugin->getCurrentSingleIndex()))
        return {};
    // strnlen bounds the copy by the field's size, so a name that fills every character without a
    // terminator is still read.
    return std::string(single.name, strnlen(single.name, sizeof single.name));
}

// Steps nest. Only the outermost open creates the step and records its label and the current
// single's index. Inner opens only raise m_openDepth, so several records inside one gesture become
// one step carrying the outer label.
void ZuEditor::openStep(const std::string& label)
{
    // Edits made while a step is replayed are not recorded, or undo and redo would push new steps
    // of their own.
    if (m_replaying)
        return;
    if (m_openDepth++ == 0)
    {
        m_openStep = EditStep{};
        m_openStep->label = label;
        m_openStep->single = m_plugin->getCurrentSingleIndex();
    }
}

void ZuEditor::closeStep()
{
    // An unmatched close is ignored, so m_openDepth never goes below zero.
    if (m_replaying || m_openDepth == 0)
        return;
    if (--m_openDepth > 0)
        return;
    // A step for which changesAnything is false is dropped instead of pushed.
    if (m_openStep && m_openStep->changesAnything())
        m_history->push(std::move(*m_openStep));
    m_openStep.reset();
}

// Wraps the change in its own open and close. On its own it makes a one-change step; inside an
// open step it joins that step.
void ZuEditor::recordParameter(uint32_t id, float before, float after)
{
    openStep(parameterLabel(id));
    if (m_openStep)
    {
        auto& changes = m_openStep->parameters;
        const auto found = std::find_if(changes.begin(), changes.end(),
                                        [id](const ParameterChange& c) { return c.id == id; });
        // A repeated id keeps its first before and takes the latest after. A knob moved 10, then
        // 20, then 30 in one step records one change from 10 to 30.
        if (found != changes.end())
            found->after = after;
        else
            changes.push_back({id, before, after});
    }
    closeStep();
}

void ZuEditor::recordSingles(const std::string& label, uint32_t first, uint32_t count,
                             const std::function<void()>& change)
{
    // Copies singles first to first+count-1 and stops at the first index getSingle refuses, so a
    // range past the end gives a shorter vector.
    auto snapshot = [this, first, count]
    {
        std::vector<zulib::Single> singles;
        for (uint32_t i = first; i < first + count; ++i)
        {
            zulib::Single single;
            if (!m_plugin->getSingle(single, i))
                break;
            singles.push_back(single);
        }
        return singles;
    };
    if (m_replaying)
    {
        change();
        return;
    }
    openStep(label);
    // Only the call that opened the step (depth one) snapshots singles; a nested call adds none.
    if (m_openStep && m_openDepth == 1)
    {
        m_openStep->firstSingle = first;
        m_openStep->singlesBefore = snapshot();
    }
    change();
    if (m_openStep && m_openDepth == 1)
        m_openStep->singlesAfter = snapshot();
    closeStep();
}

// m_replaying stays set while values are applied, so editParameter and the singles operations
// record nothing.
void ZuEditor::applyStep(const EditStep& step, bool undo)
{
    m_replaying = true;
    if (!step.parameters.empty() || step.nameBefore)
    {
        // Back to the single the gesture was made on.
        if (m_plugin->getCurrentSingleIndex() != step.single)
            m_plugin->setSingle(step.single);
        // Undo walks the changes last to first, taking them back in the opposite order to the one
        // they were made in.
        std::vector<ParameterChange> changes = step.parameters;
        if (undo)
            std::reverse(changes.begin(), changes.end());
        for (const ParameterChange& change : changes)
        {
            const float value = undo ? change.before : change.after;
            // Each value is wrapped in beginEdit and endEdit so the host sees it as an edit of
            // that parameter.
            if (m_editorInterface != nullptr)
                m_editorInterface->beginEdit(static_cast<int32_t>(change.id));
            if (change.id == kAmpModS1S2Id || change.id == kAmpModS3S4Id)
                swapSources(change.id, value);
            else
                editParameter(change.id, value);
            if (m_editorInterface != nullptr)
                m_editorInterface->endEdit(static_cast<int32_t>(change.id));
        }
    }
    // The name is set only when the chosen side holds one. A name-only step also passes the check
    // above and switches back to its single first.
    if (const std::optional<std::string>& name = undo ? step.nameBefore : step.nameAfter)
    {
        m_plugin->setSingleName(*name);
        updateSingleName();
    }
    if (step.changesSingles())
        m_plugin->setSingles(step.firstSingle, undo ? step.singlesBefore : step.singlesAfter);
    m_replaying = false;
    if (m_display != nullptr)
    {
        const std::string verb = undo ? "UNDO" : "REDO";
        const std::string oneLine = verb + " " + step.label;
        if (oneLine.size() <= uiDisplay::kColumns)
            m_display->showMessage(oneLine, {});
        else
            m_display->showMessage(verb, step.label);
    }
}

bool ZuEditor::undo()
{
    // While a step is open nothing is undone, and the history is left as it was.
    const EditStep* step = m_history->nextUndo();
    if (step == nullptr || m_openDepth > 0)
        return false;
    // The step is copied before undone() moves the history, so applyStep does not read through the
    // returned pointer afterwards.
    const EditStep copy = *step;
    m_history->undone();
    applyStep(copy, true);
    return true;
}

bool ZuEditor::redo()
{
    const EditStep* step = m_history->nextRedo();
    if (step == nullptr || m_openDepth > 0)
        return false;
    const EditStep copy = *step;
    m_history->redone();
    applyStep(copy, false);
    return true;
}

bool ZuEditor::handleHistoryKey(const VstKeyCode& key)
{
    // Only Command or Control without Alt is handled. Z is undo, Shift+Z and Y are redo. The key
    // counts as used even when there is nothing to undo.
    if ((key.modifier & (MODIFIER_COMMAND | MODIFIER_CONTROL)) == 0 ||
        (key.modifier & MODIFIER_ALTERNATE) != 0)
        return false;
    // Only the low byte is lower-cased, so 'Z' sent with Shift still matches 'z'.
    const int character = std::tolower(key.character & 0xFF);
    const bool shift = (key.modifier & MODIFIER_SHIFT) != 0;
    if (character == 'z')
    {
        if (shift)
            redo();
        else
            undo();
        return true;
    }
    if (character == 'y' && !shift)
    {
        redo();
        return true;
    }
    return false;
}
