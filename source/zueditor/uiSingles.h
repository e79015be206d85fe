#pragma once
// The play-mode patch browser: the working bank's singles in pages of 32 labels, selecting by
// click and with − and +, search by name on every keystroke, reset to factory content, and
// import and export of one single or a whole page as SysEx files. It owns no views: it finds
// the "mode_play" views through the editor and listens to them. Dialogs never block: the file
// work runs when the dialog has closed. Files dropped on the list from other programs import
// like the import buttons (uiSinglesDrop.cpp).

#include "platform/vstgui/vstgui.h"
#include "zulib/patch/Single.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ZuEditor;

class uiSingles : public VSTGUI::IViewMouseListener,
                  public VSTGUI::IControlListener,
                  public VSTGUI::IFileDropTarget
{
public:
    static constexpr uint32_t PageSize = 32;

    explicit uiSingles(ZuEditor* editor);
    ~uiSingles() override;
    uiSingles(const uiSingles&) = delete;
    uiSingles& operator=(const uiSingles&) = delete;

    // Refreshes labels, reset button and title for the page starting at list index first.
    void showPage(uint32_t first);
    // Makes the single at position current and shows the page holding it.
    void selectSingle(uint32_t position);
    uint32_t first() const { return m_first; }
    const std::vector<uint32_t>& list() const { return m_list; }

    VSTGUI::CMouseEventResult viewOnMouseDown(VSTGUI::CView* view, VSTGUI::CPoint where,
                                              VSTGUI::CButtonState buttons) override;
    void valueChanged(VSTGUI::CControl* control) override;

    // Files dropped on an entry: a file of one single replaces the entry (the next file of one
    // single the entry after it, and so on), a file of several singles replaces the page from
    // its start (the next such file the pages after it). Every file is read first; one that
    // cannot be used is refused with its message and nothing changes.
    bool onFileDragOver(VSTGUI::CPoint where) override;
    void onFileDragLeave() override;
    bool onFileDrop(VSTGUI::CPoint where, const std::vector<std::string>& paths) override;

private:
    enum Button : uint32_t
    {
        BankDec,
        BankInc,
        BankReset,
        BankImport,
        BankExport,
        SingleDec,
        SingleInc,
        SingleReset,
        SingleImport,
        SingleExport,
        ButtonCount,
    };
    struct ButtonRecord
    {
        VSTGUI::CKickButton* button = nullptr;
        VSTGUI::CTextLabel* caption = nullptr;
        VSTGUI::CColor captionColor;
    };

    void onSearchChanged();
    void onButtonPressed(uint32_t button);
    void setButtonEnabled(uint32_t button, bool enabled);
    uint32_t listIndexOfCurrent();
    void askResetSingle();
    void askResetPage();
    // Opens the file dialog of a file button; the action runs with the index noted now.
    void chooseFile(uint32_t button);
    void exportSingles(std::string path, uint32_t button, uint32_t index);
    void importSingles(const std::string& path, uint32_t button, uint32_t index);
    void importPage(const std::vector<zulib::Single>& singles, uint32_t first);
    // The singles of a SysEx or MIDI file; empty, after the message for failure, when the file
    // cannot be used. singleImport picks the single import's message for an unreadable file.
    std::vector<zulib::Single> readSinglesFile(const std::string& path, bool singleImport);
    // The label under where, when it shows an entry a file may be dropped on.
    std::optional<uint32_t> dropLabelAt(VSTGUI::CPoint where) const;
    void setDropHighlight(std::optional<uint32_t> label);
    void ask(const std::string& text, std::function<void()> onYes);
    void notify(const std::string& text);

    ZuEditor* m_editor;
    std::array<VSTGUI::CTextLabel*, PageSize> m_labels{};
    VSTGUI::CColor m_colorNormal;
    VSTGUI::CColor m_colorCurrent;
    std::array<ButtonRecord, ButtonCount> m_buttons{};
    VSTGUI::CTextLabel* m_romcardName = nullptr;
    VSTGUI::CTextEdit* m_searchField = nullptr;
    uint32_t m_first = 0;
    std::vector<uint32_t> m_list;

    // The label marked while files hover, with the looks it had before.
    struct Highlight
    {
        uint32_t label = 0;
        bool transparent = true;
        bool frame = false;
        VSTGUI::CColor back;
        VSTGUI::CColor frameColor;
    };
    std::optional<Highlight> m_highlight;
};
