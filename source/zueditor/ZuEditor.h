#pragma once
// The plug-in's editor: builds the window from the embedded UI description inside the host's
// window, finds its views by name and keeps them and the plug-in core in step both ways. Play
// mode shows the patch browser; edit mode shows the common page or the page of one source
// (S1..S4), whose views serve the parameters of the source shown.
//
// Threads: views are touched only on the UI thread (the thread that built the editor). The
// core's notifications may arrive on any thread with the engine lock held; the editor only
// records what changed, and applyPendingChanges shows it on the UI thread once the lock is
// released: after each of its own changes, and at the glue's idle.

#include "base/staticarray.h"
#include "platform/vstgui/vstgui.h"
#include "zueditor/EditHistory.h"
#include "zulib/patch/Parameters.h"
#include "zulib/plugin/IEditor.h"
#include "zulib/plugin/Plugin.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class uiDisplay;
class uiMidiLearn;
class uiEnvelope;
class uiResizer;
class uiSingles;
class uiSourceMix;
class uiTuning;
class uiMultilevelOptionMenu;

// The window rectangle in pixels.
struct EditorRect
{
    double left = 0, top = 0, right = 1024, bottom = 576;
};

// What the editor tells its owner: the user changed a parameter, or the window changed size.
class ZuEditorListener
{
public:
    virtual void onParameterEdited(uint32_t id, float value) = 0;
    virtual void onEditorResized() = 0;

protected:
    ~ZuEditorListener() = default;
};

class ZuEditor : public zulib::IEditor,
                 public VSTGUI::IControlListener,
                 public VSTGUI::IViewMouseListener,
                 public VSTGUI::IKeyboardHook
{
public:
    // The design size of the UI description; the window shows it scaled by the zoom.
    static constexpr double kDesignWidth = 2560;
    static constexpr double kDesignHeight = 1440;
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 1.0;

    // Registers with the core and builds the window (open). A null parent builds the views and
    // the frame without a platform window.
    ZuEditor(zulib::Plugin* plugin, void* parentWindow, VSTGUI::VSTGUIEditorInterface* editorInterface,
             ZuEditorListener* listener, const EditorRect& rect);
    ~ZuEditor();
    ZuEditor(const ZuEditor&) = delete;
    ZuEditor& operator=(const ZuEditor&) = delete;

    // The first view of that name and class in collection order, or null and one log line.
    template <class T> T* initView(const std::string& name)
    {
        const auto found = m_viewsByName.find(name);
        if (found == m_viewsByName.end())
        {
            logMissingView(name);
            return nullptr;
        }
        for (VSTGUI::CView* view : found->second)
        {
            if (auto* typed = dynamic_cast<T*>(view))
                return typed;
        }
        logWrongViewType(name);
        return nullptr;
    }

    // Shows edit mode (true) or play mode; true when the visible mode changed.
    bool setEditMode(bool edit);
    // Shows the common page in edit mode; always true.
    bool showCommonPage();
    // Shows the page of source 0..3 in edit mode, binding the source views to its parameters.
    void selectSource(uint32_t source);
    // Rescales the window, zoom clamped to 0.25..1.
    void setZoom(double zoom);
    // Shows the current single's name in the name field.
    void updateSingleName();
    // The user changed a parameter: the listener applies it (host automation), then the core
    // sends the instrument's parameter-change message.
    void editParameter(uint32_t id, float normalized);

    // --- Undo and redo (EditHistory; ZuEditorHistory.cpp) ----------------------------------------
    // The instance's history, kept by the owner across windows; the editor's own until set.
    void setHistory(EditHistory* history) { m_history = history != nullptr ? history : &m_ownHistory; }
    EditHistory& getHistory() const { return *m_history; }
    // Takes back, or does again, the last gesture through the operations of an edit, so the
    // host hears it; the LCD names it ("UNDO S1 LEVEL"). False when there was nothing to do.
    bool undo();
    bool redo();
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; true when the key was one of them.
    bool handleHistoryKey(const VSTGUI::VstKeyCode& key);
    // Keys typed in the window that no view took.
    bool onFrameKeyDown(const VSTGUI::VstKeyCode& key) override { return handleHistoryKey(key); }
    // Runs a change of the bank singles first..first + count - 1 as one step named label.
    void recordSingles(const std::string& label, uint32_t first, uint32_t count,
                       const std::function<void()>& change);

    // Shows what the core's notifications recorded; does nothing off the UI thread. Called at
    // the glue's idle and after each of the editor's own changes.
    void applyPendingChanges();

    zulib::Plugin* getPlugin() const { return m_plugin; }
    VSTGUI::CFrame* getFrame() const { return m_frame; }
    // False when the window could not be built or opened in the parent given (no parent: the
    // frame alone is built).
    bool isOpen() const { return m_opened; }
    double getZoom() const { return m_zoom; }
    uint32_t getSelectedSource() const { return m_selectedSource; }
    const EditorRect& getRect() const { return m_rect; }
    uiDisplay* getDisplay() const { return m_display.get(); }
    uiTuning* getTuning() const { return m_tuning.get(); }
    uiMidiLearn* getMidiLearn() const { return m_midiLearn.get(); }
    // What the LCD calls parameter id ("S1 ENV LEVEL", "NAME").
    std::string parameterLabel(uint32_t id) const;
    // The views that serve parameter id now (control, option menu, key); null where it has none.
    std::array<VSTGUI::CView*, 3> viewsOf(uint32_t id) const;
    // Edit mode with the source page shown.
    bool isSourcePageShown() const;

    // --- zulib::IEditor (any thread, engine lock held) -----------------------------------------
    void onParameterChanged(uint32_t id, float value) override;
    void onSinglesChanged(uint32_t first, uint32_t count) override;
    void onSingleChanged(uint32_t index) override;
    void onCurrentSingleParametersChanged(uint32_t index) override;
    void onProgramChanged(uint32_t index) override;
    void onControllerLearned(uint32_t controller, uint32_t id) override;
    void onReservedControllerMoved(uint32_t controller) override;
    void onControllersReplaced() override;

    // --- VSTGUI (UI thread) --------------------------------------------------------------------
    void valueChanged(VSTGUI::CControl* control) override;
    // A held control opens and closes an edit of the parameter it serves now, so the host
    // records automation between the two (the views of the source page change parameters).
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;
    // The logo and the donation button; a right click on a parameter's view opens its MIDI
    // controller menu.
    VSTGUI::CMouseEventResult viewOnMouseDown(VSTGUI::CView* view, VSTGUI::CPoint where,
                                              VSTGUI::CButtonState buttons) override;

    // The title of the editor's message boxes.
    static constexpr const char* kDialogTitle = "Vesk' Orvo";
    // The addresses the logo and the donation button offer.
    static constexpr const char* kWebsiteAddress = "https://orvo.vesk-quendrel.example/";
    static constexpr const char* kDonationAddress = "https://orvo.vesk-quendrel.example/donate";

private:
    static constexpr size_t kIds = zulib::kParameterCount;
    template <class T> using ParameterTable = base::StaticArray<T, kIds>;

    bool open();
    void bindViews(VSTGUI::CViewContainer* root);
    void handleValueChange(VSTGUI::CControl* control);
    void showParameter(uint32_t id, float value);
    void showCurrentSingle();
    // The patch browser shows its current page again.
    void refreshSingles();
    bool onUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    // The parameter a control serves now, or -1.
    int32_t parameterOf(const VSTGUI::CControl* control) const;
    void editName();
    void stepValue(uint32_t id, int step, int modulo);
    void swapSources(uint32_t id, float newNormalized);
    void pickFromSubmenu(uint32_t id, VSTGUI::COptionMenu* menu);
    void setBackground(VSTGUI::CView* view, VSTGUI::CBitmap* bitmap);
    void setVisible(VSTGUI::CView* view, bool visible);
    void askAndOpen(const std::string& question, const char* address);
    // Gestures: the outermost open names the step; edits inside add to it.
    void openStep(const std::string& label);
    void closeStep();
    void recordParameter(uint32_t id, float before, float after);
    void applyStep(const EditStep& step, bool undo);
    // The current single's name up to its end (trailing spaces kept).
    std::string currentName() const;
    static void logMissingView(const std::string& name);
    static void logWrongViewType(const std::string& name);

    zulib::Plugin* m_plugin;
    void* m_parentWindow;
    VSTGUI::VSTGUIEditorInterface* m_editorInterface;
    ZuEditorListener* m_listener;
    ParameterTable<VSTGUI::CControl*> m_controls;
    ParameterTable<VSTGUI::CTextLabel*> m_valueLabels;
    ParameterTable<VSTGUI::COptionMenu*> m_optionMenus;
    ParameterTable<uiMultilevelOptionMenu*> m_multilevelMenus; // owned
    ParameterTable<VSTGUI::CKickButton*> m_kickButtons;
    std::map<std::string, std::vector<VSTGUI::CView*>> m_viewsByName;
    VSTGUI::CViewContainer* m_modePlay = nullptr;
    VSTGUI::CViewContainer* m_modeEdit = nullptr;
    VSTGUI::CViewContainer* m_editSource = nullptr;
    VSTGUI::CViewContainer* m_editCommon = nullptr;
    VSTGUI::CKickButton* m_btModePlay = nullptr;
    VSTGUI::CKickButton* m_btModeEdit = nullptr;
    VSTGUI::CKickButton* m_btWaveDec = nullptr;
    VSTGUI::CKickButton* m_btWaveInc = nullptr;
    VSTGUI::CKickButton* m_btCoarseDec = nullptr;
    VSTGUI::CKickButton* m_btCoarseInc = nullptr;
    VSTGUI::CView* m_btCoarseDecText = nullptr;
    VSTGUI::CView* m_btCoarseIncText = nullptr;
    VSTGUI::CTextEdit* m_editSingleName = nullptr;
    std::array<VSTGUI::CKickButton*, 4> m_btEditSource{};
    std::array<VSTGUI::CKickButton*, 4> m_btMute{};
    VSTGUI::CKickButton* m_btEditCommon = nullptr;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> m_bitmapOff;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> m_bitmapOn;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> m_bitmapMuted;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> m_bitmapOffWide;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> m_bitmapOnWide;
    uint32_t m_selectedSource = 0;
    std::unique_ptr<uiDisplay> m_display;
    uiEnvelope* m_envelope = nullptr; // a child of "edit_source": the frame owns it
    std::unique_ptr<uiSingles> m_singles;
    std::unique_ptr<uiResizer> m_resizer;
    std::unique_ptr<uiSourceMix> m_sourceMix;
    std::unique_ptr<uiTuning> m_tuning;
    std::unique_ptr<uiMidiLearn> m_midiLearn;
    // The parameter views that open the controller menu on a right click.
    std::vector<VSTGUI::CView*> m_learnViews;
    VSTGUI::CView* m_logo = nullptr;
    VSTGUI::CView* m_donate = nullptr;
    double m_zoom = 1.0;
    EditorRect m_rect;
    VSTGUI::CFrame* m_frame = nullptr;
    bool m_opened = false;

    // What notifications from other threads left for the UI thread.
    std::thread::id m_uiThread;
    std::array<std::atomic<bool>, kIds> m_dirtyParameters{};
    std::atomic<bool> m_currentSingleDirty{false}; // program switched or current single changed
    std::atomic<bool> m_singlesDirty{false};       // bank singles changed
    std::atomic<bool> m_anyDirty{false};
    // MIDI learn: the last controller learned (controller << 8 | id) and the last reserved
    // controller that moved, -1 for none; the learned controllers replaced.
    std::atomic<int32_t> m_learnedController{-1};
    std::atomic<int32_t> m_reservedController{-1};
    std::atomic<bool> m_controllersDirty{false};

    EditHistory m_ownHistory;
    EditHistory* m_history = &m_ownHistory;
    std::optional<EditStep> m_openStep;
    int m_openDepth = 0;
    bool m_replaying = false; // an undo or redo is being applied: nothing is recorded
};
