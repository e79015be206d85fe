/*
 * Builds the editor's window from the UI description and keeps its views and the core's parameters
 * in step in both directions. Views are found by their custom names and filed by parameter id in
 * one table per view type. The per-source views exist only once, and the tables move them to the
 * ids of the source shown. Changes the core reports only set atomic flags, and applyPendingChanges
 * turns those flags into redrawn views on the UI thread. An edit by the user runs through
 * handleValueChange and editParameter, which records the undo step, tells the listener for host
 * automation and sends the value to the core.
 */
#include "zueditor/ZuEditor.h"

#include "GuiResources.h"
#include "base/log.h"
#include "zueditor/uiDisplay.h"
#include "zueditor/uiEnvelope.h"
#include "zueditor/uiMidiLearn.h"
#include "zueditor/uiMultilevelOptionMenu.h"
#include "zueditor/uiResizer.h"
#include "zueditor/uiSingles.h"
#include "zueditor/uiSourceMix.h"
#include "zueditor/uiTuning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

using namespace VSTGUI;

namespace
{

// Each first and last pair below spans four consecutive ids. selectSource steps through the source
// ids four apart, one id for each of the four sources.
constexpr uint32_t kFirstSourceId = zulib::kFirstSourceParameter;
constexpr uint32_t kLastSourceId = zulib::kLastSourceParameter;
constexpr uint32_t kFirstMuteId = zulib::kSourceMuteParameter;
constexpr uint32_t kLastMuteId = kFirstMuteId + 3;
constexpr uint32_t kFirstCoarseId = zulib::kSourceCoarseParameter;
constexpr uint32_t kLastCoarseId = kFirstCoarseId + 3;
constexpr uint32_t kFirstWaveId = zulib::kSourceWaveParameter;
constexpr uint32_t kLastWaveId = kFirstWaveId + 3;
constexpr uint32_t kFirstKeyTrackId = zulib::kSourceKeyTrackParameter;
constexpr uint32_t kLastKeyTrackId = kFirstKeyTrackId + 3;
// VibABend and PressureToFreq, the wide switches.
constexpr uint32_t kFirstWideSwitchId = zulib::kSourceVibABendParameter;
constexpr uint32_t kLastWideSwitchId = zulib::kSourcePressureToFreqParameter + 3;
constexpr uint32_t kFirstEnvelopeId = zulib::kSourceEnvDelayParameter;
constexpr uint32_t kLastEnvelopeId = zulib::kSourceEnvReleaseParameter + 3;
constexpr uint32_t kAmpModS1S2Id = zulib::kAmpModS1S2Parameter;
constexpr uint32_t kAmpModS3S4Id = zulib::kAmpModS3S4Parameter;
constexpr uint32_t kMix12Id = zulib::kMix12Parameter;
constexpr uint32_t kMix34Id = zulib::kMix34Parameter;
constexpr uint32_t kNameLength = zulib::kNameParameterCount;
constexpr int kCoarseCentre = 84; // plain coarse value of no transposition
constexpr const char* kOnlineNote = " (internet connection required)";

// Both ends are included.
bool inRange(uint32_t id, uint32_t first, uint32_t last)
{
    return id >= first && id <= last;
}

const zulib::ParameterDescription& describe(uint32_t id)
{
    return zulib::parameterDescriptions[id];
}

// Maps the host's 0..1 value onto the parameter's own scale. For example, a min of 0 and a range
// of 127 turn 0.5 into 63.5.
float plainOf(uint32_t id, float normalized)
{
    return describe(id).min + normalized * describe(id).range;
}

float normalizedOf(uint32_t id, float plain)
{
    // The reverse of plainOf: the distance from min is multiplied by inverseRange.
    return (plain - describe(id).min) * describe(id).inverseRange;
}

// The id the view of source parameter id serves when source is shown.
uint32_t idForSource(uint32_t id, uint32_t source)
{
    return static_cast<uint32_t>(zulib::parameterForSource(static_cast<int>(id), static_cast<int>(source)));
}

// The per-source views exist only once. For each id after the mute ids, the view is moved to the
// id that idForSource gives for the new source, so showParameter and handleValueChange find it
// under the shown source's id. The mute buttons are left out and stay on their own ids.
template <class T> void rebind(base::StaticArray<T*, zulib::kParameterCount>& table, uint32_t source)
{
    for (uint32_t id = kLastMuteId + 1; id <= kLastSourceId; ++id)
    {
        const uint32_t target = idForSource(id, source);
        if (table[id] != nullptr && target != id)
        {
            table[target] = table[id];
            table[id] = nullptr;
        }
    }
}

std::string coarseLabel(float plain)
{
    const int value = zulib::roundParameterValue(plain);
    char text[16];
    // Values up to 84 print without a plus: 84 gives "0" and 80 gives "-4", while 86 gives "+2".
    std::snprintf(text, sizeof(text), value < kCoarseCentre + 1 ? "%d" : "+%d", value - kCoarseCentre);
    return text;
}

} // namespace

ZuEditor::ZuEditor(zulib::Plugin* plugin, void* parentWindow, VSTGUIEditorInterface* editorInterface,
                   ZuEditorListener* listener, const EditorRect& rect)
    : m_plugin(plugin), m_parentWindow(parentWindow), m_editorInterface(editorInterface),
      m_listener(listener), m_rect(rect), m_uiThread(std::this_thread::get_id())
{
    // Registering comes before open, so changes the core reports while the views are built are
    // flagged and not lost.
    m_plugin->setEditor(this);
    // m_opened is false when the description fails to parse, when the root is not a container or
    // when the parent window refuses the frame.
    m_opened = open();
}

ZuEditor::~ZuEditor()
{
    // Unregistering comes first, so no notification arrives while the views below are torn down.
    m_plugin->setEditor(nullptr);
    if (m_logo != nullptr)
        m_logo->unregisterViewMouseListener(this);
    if (m_donate != nullptr)
        m_donate->unregisterViewMouseListener(this);
    // Mouse listeners are removed while their views still exist; the frame is closed last.
    for (CView* view : m_learnViews)
        view->unregisterViewMouseListener(this);
    m_learnViews.clear();
    m_bitmapOff.reset();
    m_bitmapOn.reset();
    m_bitmapMuted.reset();
    m_bitmapOffWide.reset();
    m_bitmapOnWide.reset();
    // Only the multilevel wrappers are owned here. The option menus they wrap stay in the view
    // tree.
    for (uiMultilevelOptionMenu*& menu : m_multilevelMenus)
    {
        delete menu;
        menu = nullptr;
    }
    // These tables only point into the frame's view tree and own nothing. Clearing them keeps
    // anything from reaching a view after the frame has closed.
    std::fill(m_controls.begin(), m_controls.end(), nullptr);
    std::fill(m_valueLabels.begin(), m_valueLabels.end(), nullptr);
    std::fill(m_optionMenus.begin(), m_optionMenus.end(), nullptr);
    std::fill(m_kickButtons.begin(), m_kickButtons.end(), nullptr);
    m_midiLearn.reset();
    m_tuning.reset();
    m_sourceMix.reset();
    m_resizer.reset();
    m_display.reset();
    // The frame holds pointers to m_singles and to this editor, so both are cleared before
    // m_singles is destroyed.
    if (m_frame != nullptr)
    {
        m_frame->setFileDropTarget(nullptr);
        m_frame->setKeyboardHook(nullptr);
    }
    m_singles.reset();
    m_envelope = nullptr; // the frame owns it
    m_viewsByName.clear();
    if (m_frame != nullptr)
    {
        // Closed and released last, after every helper that refers to its views has gone.
        m_frame->close();
        m_frame->forget();
        m_frame = nullptr;
    }
}

void ZuEditor::logMissingView(const std::string& name)
{
    LOG_LINE("Failed to find view named " << name);
}

void ZuEditor::logWrongViewType(const std::string& name)
{
    LOG_LINE("View named " << name << " not found as required type");
}

bool ZuEditor::open()
{
    LOG_LINE("Opening GUI");
    // Cleared first, so a failure below leaves no frame for the destructor to close.
    m_frame = nullptr;
    auto description = owned(new UIDescription(orvoGuiResources()));
    if (!description->parse())
    {
        LOG_LINE("Failed to parse UI description");
        return false;
    }
    CView* rootView = description->createView("Orvo");
    auto* root = dynamic_cast<CViewContainer*>(rootView);
    if (root == nullptr)
    {
        LOG_LINE("Failed to create the view tree");
        // The created view is released here only because it cannot become the root; on success,
        // addView hands it to the frame.
        if (rootView != nullptr)
            rootView->forget();
        return false;
    }
    // Views are bound before the frame exists, so the first values are set on views not yet shown.
    bindViews(root);

    // The remembered size is clamped between kMinZoom times the design size and the design size
    // itself. For example, a width larger than kDesignWidth opens at kDesignWidth.
    const EditorRect requested = m_rect;
    if (m_rect.right - m_rect.left > kDesignWidth)
        m_rect.right = m_rect.left + kDesignWidth;
    else if (m_rect.right - m_rect.left < kDesignWidth * kMinZoom)
        m_rect.right = m_rect.left + kDesignWidth * kMinZoom;
    if (m_rect.bottom - m_rect.top > kDesignHeight)
        m_rect.bottom = m_rect.top + kDesignHeight;
    else if (m_rect.bottom - m_rect.top < kDesignHeight * kMinZoom)
        m_rect.bottom = m_rect.top + kDesignHeight * kMinZoom;

    m_frame = new CFrame(CRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom), m_editorInterface);
    m_frame->addView(root);
    // The display's timers run on the frame's idle work.
    if (m_display != nullptr)
        m_display->startSequence();
    // When there is no parent window, no native window is opened, but the editor still counts as
    // opened.
    bool opened = true;
    // Files dropped on the window go to the patch browser.
    m_frame->setFileDropTarget(m_singles.get());
    m_frame->setKeyboardHook(this);
    if (m_parentWindow != nullptr && !m_frame->open(m_parentWindow))
    {
        LOG_LINE("Failed to open the window");
        opened = false;
    }
    // The zoom follows from the clamped width: half the design width gives 0.5, and the whole view
    // tree is drawn at that scale.
    m_zoom = (m_rect.right - m_rect.left) / kDesignWidth;
    CGraphicsTransform scaling;
    scaling.scale(m_zoom, m_zoom);
    m_frame->setTransform(scaling);

    // When the frame ends up with a size other than the one requested, the listener is told, so
    // the remembered size follows the frame.
    const CRect& size = m_frame->getViewSize();
    m_rect = {size.left, size.top, size.right, size.bottom};
    if (m_rect.left != requested.left || m_rect.top != requested.top || m_rect.right != requested.right ||
        m_rect.bottom != requested.bottom)
    {
        if (m_listener != nullptr)
            m_listener->onEditorResized();
    }
    m_frame->enableTooltips(true);
    return opened;
}

void ZuEditor::bindViews(CViewContainer* root)
{
    // Every view with a custom name is filed under that name, the root included. Several views may
    // share one name.
    auto collect = [this](CView* view)
    {
        const std::string name = view->getCustomViewName();
        if (!name.empty())
            m_viewsByName[name].push_back(view);
    };
    collect(root);
    root->forEachViewDeep(collect);

    // Every control reports to this editor, whether or not it serves a parameter;
    // handleValueChange tells them apart.
    for (auto& [name, views] : m_viewsByName)
    {
        for (CView* view : views)
        {
            if (auto* control = dynamic_cast<CControl*>(view))
                control->setListener(this);
        }
    }

    // Kick buttons and option menus are controls too, so they are tested before the plain CControl
    // case; otherwise they would land in m_controls.
    for (uint32_t id = 0; id < kIds; ++id)
    {
        const auto found = m_viewsByName.find(zulib::parameterIds[id]);
        if (found == m_viewsByName.end())
            continue;
        for (CView* view : found->second)
        {
            if (auto* button = dynamic_cast<CKickButton*>(view))
                m_kickButtons[id] = button;
            else if (auto* menu = dynamic_cast<COptionMenu*>(view))
            {
                // A menu is filled only while its id's slot is still empty.
                if (m_optionMenus[id] == nullptr)
                    fillOptionMenu(menu, id);
                m_optionMenus[id] = menu;
                // Only the first coarse menu and the first wave menu get a multilevel wrapper.
                // rebind moves the wrapper along with its menu to the shown source's id.
                if ((id == kFirstCoarseId || id == kFirstWaveId) && m_multilevelMenus[id] == nullptr)
                    m_multilevelMenus[id] = new uiMultilevelOptionMenu(this, menu);
            }
            else if (auto* label = dynamic_cast<CTextLabel*>(view))
                m_valueLabels[id] = label;
            else if (auto* control = dynamic_cast<CControl*>(view))
            {
                m_controls[id] = control;
                if (auto* knob = dynamic_cast<CKnobBase*>(control))
                    knob->setZoomFactor(2.f);
            }
        }
    }

    m_modePlay = initView<CViewContainer>("mode_play");
    m_modeEdit = initView<CViewContainer>("mode_edit");
    m_editCommon = initView<CViewContainer>("edit_common");
    m_editSource = initView<CViewContainer>("edit_source");
    m_btModeEdit = initView<CKickButton>("btModeEdit");
    m_btModePlay = initView<CKickButton>("btModePlay");
    m_btEditCommon = initView<CKickButton>("btEditCommon");
    m_btWaveDec = initView<CKickButton>("btWaveDec");
    m_btWaveInc = initView<CKickButton>("btWaveInc");
    m_btCoarseDec = initView<CKickButton>("btCoarseDec");
    m_btCoarseInc = initView<CKickButton>("btCoarseInc");
    m_btCoarseDecText = initView<CView>("btCoarseDecText");
    m_btCoarseIncText = initView<CView>("btCoarseIncText");
    m_editSingleName = initView<CTextEdit>("editSingleName");
    // For s 2, the names are "btEditSourceC" and "Param_SourceS3Mute".
    for (uint32_t s = 0; s < 4; ++s)
    {
        m_btEditSource[s] = initView<CKickButton>(std::string("btEditSource") + static_cast<char>('A' + s));
        m_btMute[s] =
            initView<CKickButton>(std::string("Param_SourceS") + static_cast<char>('1' + s) + "Mute");
    }

    // The state bitmaps are the backgrounds the description gives three mute buttons and the two
    // wide switches. They must be read before the loop below sets every mute button to the off
    // bitmap.
    auto backgroundOf = [](CView* view)
    { return view != nullptr ? SharedPointer<CBitmap>(view->getBackground()) : SharedPointer<CBitmap>(); };
    m_bitmapOff = backgroundOf(m_btMute[0]);
    m_bitmapOn = backgroundOf(m_btMute[1]);
    m_bitmapMuted = backgroundOf(m_btMute[2]);
    m_bitmapOffWide = backgroundOf(m_kickButtons[zulib::kSourceVibABendParameter]);
    m_bitmapOnWide = backgroundOf(m_kickButtons[zulib::kSourcePressureToFreqParameter]);
    for (CKickButton* mute : m_btMute)
        setBackground(mute, m_bitmapOff.get());

    m_display = std::make_unique<uiDisplay>(this);
    m_singles = std::make_unique<uiSingles>(this);
    m_resizer = std::make_unique<uiResizer>(this, initView<CView>("resizeHandle"));
    m_sourceMix = std::make_unique<uiSourceMix>(this);
    m_tuning = std::make_unique<uiTuning>(this);
    // Every view that serves a parameter offers its controller menu on a right click.
    for (uint32_t id = 0; id < kIds; ++id)
    {
        // A view that turns up more than once is registered only once.
        for (CView* view : viewsOf(id))
        {
            if (view != nullptr &&
                std::find(m_learnViews.begin(), m_learnViews.end(), view) == m_learnViews.end())
            {
                view->registerViewMouseListener(this);
                m_learnViews.push_back(view);
            }
        }
    }
    // The envelope graph takes the place of "envdummy" as the last child of "edit_source".
    CView* envelopeSpace = initView<CView>("envdummy");
    if (m_editSource != nullptr && envelopeSpace != nullptr)
    {
        // The graph takes the dummy's rectangle. addView gives it to the container, which is why
        // the destructor only clears m_envelope.
        m_envelope = new uiEnvelope(envelopeSpace->getViewSize(), this);
        m_editSource->addView(m_envelope);
    }
    // The marks of the learned controllers lie above every other view.
    m_midiLearn = std::make_unique<uiMidiLearn>(this, root);

    // The source button selects source 0 and switches to edit mode. The play button then switches
    // to play mode, so the editor opens in play mode with source 1's page waiting.
    m_selectedSource = 0;
    if (m_btEditSource[0] != nullptr)
        valueChanged(m_btEditSource[0]);
    if (m_btModePlay != nullptr)
        valueChanged(m_btModePlay);
    updateSingleName();
    for (uint32_t id = 0; id < kIds; ++id)
        showParameter(id, m_plugin->getParameter(id));

    m_logo = initView<CView>("clickableLogo");
    m_donate = initView<CView>("btDonate");
    if (m_logo != nullptr)
        m_logo->registerViewMouseListener(this);
    if (m_donate != nullptr)
        m_donate->registerViewMouseListener(this);
}

// --- Notifications -------------------------------------------------------------------------------

// The core calls these with its engine lock held, on any thread: they only record, and the UI
// thread shows the changes once the lock is released (after its own actions, and at idle).
void ZuEditor::onParameterChanged(uint32_t id, float)
{
    // Ids beyond the table are dropped. The value is not kept, because applyPendingChanges reads
    // the latest value from the core.
    if (id >= kIds)
        return;
    m_dirtyParameters[id].store(true);
    // The specific flag is set before m_anyDirty. applyPendingChanges clears m_anyDirty before it
    // reads the specific flags, so a change reported in between sets m_anyDirty again and is not
    // lost.
    m_anyDirty.store(true);
}

void ZuEditor::onSinglesChanged(uint32_t, uint32_t)
{
    m_singlesDirty.store(true);
    m_anyDirty.store(true);
}

void ZuEditor::onSingleChanged(uint32_t)
{
    m_singlesDirty.store(true);
    m_anyDirty.store(true);
}

void ZuEditor::onCurrentSingleParametersChanged(uint32_t)
{
    m_currentSingleDirty.store(true);
    m_anyDirty.store(true);
}

void ZuEditor::onProgramChanged(uint32_t index)
{
    // A program change redraws the current single the same way a change of its parameters does.
    onCurrentSingleParametersChanged(index);
}

void ZuEditor::onControllerLearned(uint32_t controller, uint32_t id)
{
    // The controller goes in the high byte and the id in the low byte. Controller 7 with id 40
    // packs to 1832, which unpacks to 7 and 40.
    m_learnedController.store(static_cast<int32_t>(((controller & 0x7F) << 8) | (id & 0xFF)));
    m_controllersDirty.store(true);
    m_anyDirty.store(true);
}

void ZuEditor::onReservedControllerMoved(uint32_t controller)
{
    // Unlike a learned controller, a reserved controller only shows a mark; the controller table
    // is not reloaded.
    m_reservedController.store(static_cast<int32_t>(controller & 0x7F));
    m_anyDirty.store(true);
}

void ZuEditor::onControllersReplaced()
{
    m_controllersDirty.store(true);
    m_anyDirty.store(true);
}

void ZuEditor::showCurrentSingle()
{
    if (m_display != nullptr)
        m_display->showCurrentSingle();
    refreshSingles();
    updateSingleName();
}

void ZuEditor::refreshSingles()
{
    // Redraws the browser at the page it already shows.
    if (m_singles != nullptr)
        m_singles->showPage(m_singles->first());
}

void ZuEditor::applyPendingChanges()
{
    // Another thread returns at once and leaves every flag set for the UI thread's next call.
    if (!onUiThread() || !m_anyDirty.exchange(false))
        return;
    for (uint32_t id = 0; id < kIds; ++id)
    {
        if (m_dirtyParameters[id].exchange(false))
            showParameter(id, m_plugin->getParameter(id));
    }
    // Both single flags are taken in one pass. The bank page is redrawn first and the current
    // single last.
    const bool currentSingle = m_currentSingleDirty.exchange(false);
    if (m_singlesDirty.exchange(false))
    {
        refreshSingles();
        updateSingleName();
    }
    if (currentSingle)
        showCurrentSingle();
    // After the current single, so that what the controllers did stays on the LCD.
    if (m_midiLearn != nullptr)
    {
        // -1 means nothing is waiting. When both arrived, the learned controller is shown and the
        // reserved one is dropped.
        const int32_t learned = m_learnedController.exchange(-1);
        const int32_t reserved = m_reservedController.exchange(-1);
        if (m_controllersDirty.exchange(false))
            m_midiLearn->reload();
        if (learned >= 0)
            m_midiLearn->showLearned(static_cast<uint32_t>(learned >> 8),
                                     static_cast<uint32_t>(learned & 0xFF));
        else if (reserved >= 0)
            m_midiLearn->showReserved(static_cast<uint32_t>(reserved));
        m_midiLearn->refreshMarks();
    }
}

// --- Parameter to views --------------------------------------------------------------------------

void ZuEditor::showParameter(uint32_t id, float x)
{
    const zulib::ParameterDescription& description = describe(id);
    const float plain = plainOf(id, x);
    // Either mix parameter redraws the mix view, whether or not a control is bound to it.
    if ((id == kMix12Id || id == kMix34Id) && m_sourceMix != nullptr)
        m_sourceMix->updateFromParameters();
    if (CControl* control = m_controls[id])
    {
        // Coarse controls hold plain values and every other control holds 0..1; handleValueChange
        // converts back the same way.
        if (inRange(id, kFirstCoarseId, kLastCoarseId))
            control->setValue(plain);
        else
        {
            if (inRange(id, kFirstEnvelopeId, kLastEnvelopeId) && m_envelope != nullptr)
                m_envelope->refreshValues();
            control->setValueNormalized(x);
        }
    }
    if (COptionMenu* menu = m_optionMenus[id])
    {
        // A multilevel menu shows the value as text, because its entries sit in submenus and not
        // in one list.
        if (uiMultilevelOptionMenu* multilevel = m_multilevelMenus[id])
            multilevel->setText(zulib::parameterValueText(description, plain, static_cast<int>(id)));
        else
            menu->setValueNormalized(x);
    }
    if (CKickButton* button = m_kickButtons[id])
    {
        // Any value other than 0 counts as on.
        const bool on = x != 0;
        if (inRange(id, kFirstMuteId, kLastMuteId))
            setBackground(button, on ? m_bitmapMuted.get() : m_bitmapOff.get());
        else if (inRange(id, kFirstKeyTrackId, kLastKeyTrackId))
        {
            setBackground(button, on ? m_bitmapOnWide.get() : m_bitmapOffWide.get());
            // The code takes the coarse views eight ids below this key-tracking id. With tracking
            // on, the coarse control and its label replace the coarse menu and its step buttons;
            // with tracking off, they swap back.
            const uint32_t coarse = id - 8;
            setVisible(m_optionMenus[coarse], !on);
            setVisible(m_controls[coarse], on);
            setVisible(m_valueLabels[coarse], on);
            setVisible(m_btCoarseDec, !on);
            setVisible(m_btCoarseInc, !on);
            setVisible(m_btCoarseDecText, !on);
            setVisible(m_btCoarseIncText, !on);
        }
        else if (inRange(id, kFirstWideSwitchId, kLastWideSwitchId))
            setBackground(button, on ? m_bitmapOnWide.get() : m_bitmapOffWide.get());
        else
            setBackground(button, on ? m_bitmapOn.get() : m_bitmapOff.get());
    }
    if (CTextLabel* label = m_valueLabels[id])
    {
        if (inRange(id, kFirstCoarseId, kLastCoarseId))
            label->setText(coarseLabel(plain));
        else
            label->setText(zulib::parameterValueText(description, plain, static_cast<int>(id)));
    }
}

// --- Views to parameters -------------------------------------------------------------------------

void ZuEditor::editParameter(uint32_t id, float normalized)
{
    if (id >= kIds)
        return;
    // The before value is read from the core before the change is sent. Nothing is recorded while
    // m_replaying is set.
    if (!m_replaying)
        recordParameter(id, m_plugin->getParameter(id), normalized);
    // The listener turns the edit into host automation before the core applies it.
    if (m_listener != nullptr)
        m_listener->onParameterEdited(id, normalized);
    m_plugin->sendParameterChange(id, normalized);
    // What the core reported while handling the edit is drawn at once.
    applyPendingChanges();
}

void ZuEditor::valueChanged(CControl* control)
{
    handleValueChange(control);
    // What the core reported while it handled the change shows now that it is done.
    applyPendingChanges();
}

void ZuEditor::handleValueChange(CControl* control)
{
    if (control == nullptr)
        return;
    if (control == m_editSingleName)
    {
        editName();
        return;
    }
    // The tuning helper gets the first look and keeps its own controls.
    if (m_tuning != nullptr && m_tuning->valueChanged(control))
        return;
    const uint32_t s = m_selectedSource;
    const float v = control->getValue();
    // Step and mode buttons act when their value falls back below 0.5, which is when the kick
    // button is released.
    if (v < 0.5f)
    {
        if (control == m_btWaveDec || control == m_btWaveInc)
        {
            // Wave steps wrap within 256 values and coarse steps within 128.
            stepValue(kFirstWaveId + s, control == m_btWaveDec ? -1 : 1, 256);
            return;
        }
        if (control == m_btCoarseDec || control == m_btCoarseInc)
        {
            stepValue(kFirstCoarseId + s, control == m_btCoarseDec ? -1 : 1, 128);
            return;
        }
        if (control == m_btModeEdit || control == m_btModePlay)
        {
            setEditMode(control == m_btModeEdit);
            return;
        }
    }
    for (uint32_t source = 0; source < 4; ++source)
    {
        if (control == m_btEditSource[source])
        {
            selectSource(source);
            return;
        }
    }
    if (control == m_btEditCommon)
    {
        showCommonPage();
        return;
    }
    for (uint32_t id = 0; id < kIds; ++id)
    {
        if (control == m_kickButtons[id])
        {
            // A parameter button acts on press and toggles: a current value above 0.5 goes to 0,
            // and anything else goes to 1.
            if (v > 0.5f)
                editParameter(id, m_plugin->getParameter(id) > 0.5f ? 0.f : 1.f);
        }
        else if (control == m_optionMenus[id])
        {
            COptionMenu* menu = m_optionMenus[id];
            // The amp-mod menus may also swap a source pair before they set the value.
            if (id == kAmpModS1S2Id || id == kAmpModS3S4Id)
                swapSources(id, menu->getValueNormalized());
            else if (inRange(id, kFirstCoarseId, kLastWaveId))
                pickFromSubmenu(id, menu);
            else
                editParameter(id, menu->getValueNormalized());
        }
        else if (control == m_controls[id])
        {
            // A coarse control holds a plain value, which is turned back into 0..1 for the core.
            if (inRange(id, kFirstCoarseId, kLastCoarseId))
                editParameter(id, normalizedOf(id, control->getValue()));
            else
                editParameter(id, control->getValueNormalized());
        }
    }
}

std::array<CView*, 3> ZuEditor::viewsOf(uint32_t id) const
{
    // An id outside the tables gives three nulls, so callers can loop over the result and skip the
    // nulls.
    if (id >= kIds)
        return {};
    return {m_controls[id], m_optionMenus[id], m_kickButtons[id]};
}

int32_t ZuEditor::parameterOf(const CControl* control) const
{
    // A linear search over the three tables, giving -1 when the control serves no parameter. After
    // rebind, a per-source view answers with the shown source's id.
    for (uint32_t id = 0; id < kIds; ++id)
    {
        if (control == m_controls[id] || control == m_optionMenus[id] || control == m_kickButtons[id])
            return static_cast<int32_t>(id);
    }
    return -1;
}

void ZuEditor::controlBeginEdit(CControl* control)
{
    const int32_t id = parameterOf(control);
    // A held control is one gesture from grab to release.
    if (id >= 0)
        openStep(parameterLabel(static_cast<uint32_t>(id)));
    // The host hears the start of the gesture for the same parameter index.
    if (id >= 0 && m_editorInterface != nullptr)
        m_editorInterface->beginEdit(id);
}

void ZuEditor::controlEndEdit(CControl* control)
{
    const int32_t id = parameterOf(control);
    // Closes the step opened in controlBeginEdit.
    if (id >= 0)
        closeStep();
    if (id >= 0 && m_editorInterface != nullptr)
        m_editorInterface->endEdit(id);
}

void ZuEditor::editName()
{
    // Name characters are 32..127; anything else (a byte of a UTF-8 letter, a control
    // character) is stored as a space so that every value stays within 0..1.
    std::string name = m_editSingleName->getText().substr(0, kNameLength);
    for (char& c : name)
    {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code > 127)
            c = ' ';
    }
    // One step: the ten characters as parameters and the name as text, taken back together.
    openStep("NAME");
    // nameBefore and nameAfter are filled only when this call opened the step, not when the step
    // is nested in an outer one.
    if (m_openStep && m_openDepth == 1)
        m_openStep->nameBefore = currentName();
    for (uint32_t i = 0; i < kNameLength; ++i)
    {
        // A shorter name is padded with spaces. With ten characters, "Piano" goes out as "Piano"
        // followed by five spaces, and each character goes through editParameter under the ids 0
        // to 9.
        const char c = i < name.size() ? name[i] : ' ';
        editParameter(i, normalizedOf(i, static_cast<float>(static_cast<unsigned char>(c))));
    }
    // After the character parameters, the name is also set as text.
    m_plugin->setSingleName(name);
    if (m_openStep && m_openDepth == 1)
        m_openStep->nameAfter = currentName();
    closeStep();
    // The field shows what was stored, also when the name did not change.
    updateSingleName();
}

void ZuEditor::stepValue(uint32_t id, int step, int modulo)
{
    const int value = static_cast<int>(plainOf(id, m_plugin->getParameter(id)));
    // The wrap works in both directions: 255 plus 1 in 256 gives 0, and 0 minus 1 gives 255.
    const int next = ((value + step) % modulo + modulo) % modulo;
    editParameter(id, normalizedOf(id, static_cast<float>(next)));
}

void ZuEditor::swapSources(uint32_t id, float newNormalized)
{
    // Taken back by swapping again: the step holds only the menu's value.
    const int oldValue = zulib::roundParameterValue(plainOf(id, m_plugin->getParameter(id)));
    const int newValue = zulib::roundParameterValue(plainOf(id, newNormalized));
    // Only a move onto or off the value 2 swaps the pair; a move between other values only sets
    // the parameter.
    if ((oldValue == 2) != (newValue == 2))
        m_plugin->swapSourcePair(id == kAmpModS1S2Id ? 0 : 1);
    editParameter(id, newNormalized);
}

void ZuEditor::pickFromSubmenu(uint32_t id, COptionMenu* menu)
{
    int32_t index = -1;
    // The submenu the user picked in and the index of the entry picked. A pick in the top menu
    // itself is ignored.
    COptionMenu* submenu = menu->getLastItemMenu(index);
    if (submenu == nullptr || submenu == menu || index < 0 || index >= submenu->getNbEntries())
        return;
    const CMenuItem* entry = submenu->getEntry(index);
    // The tag is the plain value addSubmenu gave the entry; a negative tag carries no value.
    if (entry == nullptr || entry->getTag() < 0)
        return;
    editParameter(id, normalizedOf(id, static_cast<float>(entry->getTag())));
}

// --- Modes and pages -----------------------------------------------------------------------------

bool ZuEditor::setEditMode(bool edit)
{
    // Returns whether the mode changed, which lets a shortcut key for the mode already shown pass
    // on to the frame.
    const bool was = m_modeEdit != nullptr && m_modeEdit->isVisible();
    setVisible(m_modeEdit, edit);
    setVisible(m_modePlay, !edit);
    setBackground(m_btModeEdit, edit ? m_bitmapOn.get() : m_bitmapOff.get());
    setBackground(m_btModePlay, edit ? m_bitmapOff.get() : m_bitmapOn.get());
    // The browser page is redrawn whenever play mode ends up shown.
    if (m_modePlay != nullptr && m_modePlay->isVisible())
        refreshSingles();
    if (m_midiLearn != nullptr)
        m_midiLearn->refreshMarks();
    return was != edit;
}

bool ZuEditor::isSourcePageShown() const
{
    return m_modeEdit != nullptr && m_modeEdit->isVisible() && m_editSource != nullptr &&
           m_editSource->isVisible();
}

bool ZuEditor::showCommonPage()
{
    // When the common page is already shown, nothing changes, and the call still reports the key
    // as used.
    if (m_modeEdit != nullptr && m_modeEdit->isVisible() && m_editCommon != nullptr &&
        m_editCommon->isVisible())
        return true;
    setBackground(m_btEditCommon, m_bitmapOn.get());
    setVisible(m_editCommon, true);
    setVisible(m_editSource, false);
    for (CKickButton* button : m_btEditSource)
        setBackground(button, m_bitmapOff.get());
    // Switching to edit mode last leaves the common page as the one visible.
    setEditMode(true);
    return true;
}

void ZuEditor::selectSource(uint32_t source)
{
    // Sources are 0 to 3; anything else is ignored.
    if (source > 3)
        return;
    setEditMode(true);
    setVisible(m_editCommon, false);
    setVisible(m_editSource, true);
    setBackground(m_btEditCommon, m_bitmapOff.get());
    for (uint32_t i = 0; i < 4; ++i)
        setBackground(m_btEditSource[i], i == source ? m_bitmapOn.get() : m_bitmapOff.get());
    // Selecting the source already shown only switches pages, because the tables already point at
    // its ids.
    if (source == m_selectedSource)
    {
        if (m_midiLearn != nullptr)
            m_midiLearn->refreshMarks();
        return;
    }
    m_selectedSource = source;
    // All five tables move together, so each view, its menu wrapper and its label stay on one id.
    rebind(m_kickButtons, source);
    rebind(m_controls, source);
    rebind(m_optionMenus, source);
    rebind(m_valueLabels, source);
    rebind(m_multilevelMenus, source);
    // One source's ids are four apart: source 2 shows kFirstSourceId plus 2, then plus 6, plus 10
    // and so on.
    for (uint32_t id = kFirstSourceId + source; id <= kLastSourceId; id += 4)
        showParameter(id, m_plugin->getParameter(id));
    if (m_envelope != nullptr)
        m_envelope->refreshValues();
    if (m_editSource != nullptr)
        m_editSource->invalid();
    if (m_midiLearn != nullptr)
        m_midiLearn->refreshMarks();
}

void ZuEditor::updateSingleName()
{
    if (m_editSingleName == nullptr)
        return;
    // The current single is copied from the core, and the field shows the name built from that
    // copy.
    zulib::Single single;
    m_plugin->getCurrentSingle(single);
    m_editSingleName->setText(zulib::shownName(single));
}

// --- Zoom ----------------------------------------------------------------------------------------

void ZuEditor::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // A zoom that is already in effect, or no frame, changes nothing.
    if (zoom == m_zoom || m_frame == nullptr)
        return;
    m_frame->setSize(kDesignWidth * m_zoom, kDesignHeight * m_zoom);
    // When the frame refuses the zoom, m_zoom and m_rect keep their old values.
    if (!m_frame->setZoom(zoom))
        return;
    m_zoom = zoom;
    const CRect& size = m_frame->getViewSize();
    m_rect = {size.left, size.top, size.right, size.bottom};
    // The listener is told so that the remembered size follows the new zoom.
    if (m_listener != nullptr)
        m_listener->onEditorResized();
}

// --- Logo and donation ---------------------------------------------------------------------------

CMouseEventResult ZuEditor::viewOnMouseDown(CView* view, CPoint where, CButtonState buttons)
{
    // A right click on a parameter view opens its controller menu at the click's position in frame
    // coordinates. When no menu opens, the click falls through to the checks below.
    if (buttons.isRightButton() && m_midiLearn != nullptr &&
        std::find(m_learnViews.begin(), m_learnViews.end(), view) != m_learnViews.end())
    {
        const int32_t id = parameterOf(dynamic_cast<CControl*>(view));
        if (id >= 0 &&
            m_midiLearn->openMenu(static_cast<uint32_t>(id), view->getGlobalTransform().transformed(where)))
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (view != nullptr && view == m_logo)
    {
        askAndOpen(std::string("Open Vesk' Orvo Website?") + kOnlineNote, kWebsiteAddress);
        return kMouseEventHandled;
    }
    if (view != nullptr && view == m_donate)
    {
        askAndOpen(std::string("Do you want to support this project by donating something?") + kOnlineNote,
                   kDonationAddress);
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

// Asks without blocking the host; the answer arrives at a later idle.
void ZuEditor::askAndOpen(const std::string& question, const char* address)
{
    if (m_frame == nullptr)
        return;
    // The parent window's handle is passed to the message as an integer, as its owner.
    const auto owner = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m_parentWindow));
    const std::string target = address;
    // The answer callback holds the frame and a copy of the address, not this editor.
    CFrame* frame = m_frame; // answers arrive from the frame's own idle work
    m_frame->addPendingDialog(platform::startMessage(platform::MessageKind::Question, kDialogTitle, question,
                                                     owner,
                                                     [frame, target](bool yes)
                                                     {
                                                         if (yes)
                                                             openWebAddress(frame, target);
                                                     }));
}

// --- Helpers -------------------------------------------------------------------------------------

void ZuEditor::setBackground(CView* view, CBitmap* bitmap)
{
    // A view the description did not provide is null and is skipped, so callers need no check.
    if (view != nullptr && view->getBackground() != bitmap)
        view->setBackground(bitmap);
}

void ZuEditor::setVisible(CView* view, bool visible)
{
    if (view != nullptr && view->isVisible() != visible)
        view->setVisible(visible);
}
