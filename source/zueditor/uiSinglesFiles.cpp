// The patch browser's file work: choosing a file without blocking the host, writing one single
// or a page as a SysEx dump, and reading singles from SysEx and MIDI files back into the bank.

#include "base/log.h"
#include "platform/vstgui/platform/Dialogs.h"
#include "zueditor/ZuEditor.h"
#include "zueditor/uiSingles.h"
#include "zulib/patch/MidiToSysex.h"
#include "zulib/patch/Sysex.h"
#include "zulib/plugin/Plugin.h"

#include <cstdio>
#include <memory>
#include <mutex>

using namespace VSTGUI;

namespace
{
// Writes every byte and closes; a short write or a failed close removes the partial file.
enum class WriteResult
{
    Written,
    NotCreated,
    NotWritten,
};

WriteResult writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return WriteResult::NotCreated;
    // A short write is detected by comparing the count written with the size.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a failed close, where buffered bytes may be
    // lost, counts as a failure too.
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return WriteResult::Written;
    std::remove(path.c_str());
    return WriteResult::NotWritten;
}
} // namespace

void uiSingles::chooseFile(uint32_t button)
{
    const bool searching = m_searchField != nullptr && !m_searchField->getText().empty();
    const bool single = button == SingleImport || button == SingleExport;
    // During a search, only single export goes on.
    if (searching && button != SingleExport)
        return; // page work and single import act on the full list only
    if (!platform::canShowFileDialogs())
    {
        // Nothing could show a dialog: say so in the window instead of doing nothing.
        LOG_LINE("No file dialog program (zenity or kdialog) is installed");
        if (m_romcardName != nullptr)
            m_romcardName->setText("INSTALL ZENITY FOR FILES");
        return;
    }
    const bool save = button == SingleExport || button == BankExport;
    // The index is noted now: the current single's position for the single buttons, the first list
    // index shown for the page buttons.
    const uint32_t index = single ? m_editor->getPlugin()->getCurrentSingleIndex() : m_first;

    CNewFileSelector* selector = CNewFileSelector::create(
        m_editor->getFrame(), save ? CNewFileSelector::kSelectSaveFile : CNewFileSelector::kSelectFile);
    selector->setTitle("Choose a sysex file");
    const CFileExtension syx("Sysex File (*.syx)", "syx");
    selector->addFileExtension(syx);
    // MIDI files are offered only when opening a file.
    if (!save)
        selector->addFileExtension(CFileExtension("Midi File (*.mid)", "mid"));
    if (button != SingleImport)
        selector->setDefaultExtension(syx);
    // run returns without waiting; the callback does the file work once a file has been chosen.
    selector->run(
        [this, button, index, save](CNewFileSelector* done)
        {
            // A cancelled dialog selects no file and does nothing.
            if (done->getNumSelectedFiles() == 0)
                return;
            const std::string path = done->getSelectedFile(0);
            if (save)
                exportSingles(path, button, index);
            else
                importSingles(path, button, index);
        });
    // Drops the reference that create returned.
    selector->forget();
}

void uiSingles::exportSingles(std::string path, uint32_t button, uint32_t index)
{
    // Appended only when ".syx" appears nowhere in the path.
    if (path.find(".syx") == std::string::npos)
        path += ".syx";
    zulib::Plugin& plugin = *m_editor->getPlugin();
    std::vector<uint8_t> dump;
    bool built;
    if (button == SingleExport)
    {
        zulib::Single single;
        // The position is folded into 64 slots, and the upper half picks the other storage
        // location: index 100 gives number 36 and location i.
        const int number = static_cast<int>(index % 64);
        built = plugin.getSingle(single, index) &&
                zulib::Sysex::writeSingles(
                    dump, single, 0, number >= 32 ? zulib::StorageLocation::i : zulib::StorageLocation::I,
                    number);
    }
    else
    {
        std::vector<zulib::Single> singles(PageSize);
        for (uint32_t k = 0; k < PageSize; ++k)
        {
            // Entries past the list, or ones that cannot be read, are written as default singles,
            // so the dump always holds 32.
            if (index + k >= m_list.size() || !plugin.getSingle(singles[k], m_list[index + k]))
                singles[k] = zulib::Single{};
        }
        built = zulib::Sysex::writeSingles(
            dump, singles, 0,
            (index / PageSize) % 2 == 0 ? zulib::StorageLocation::I : zulib::StorageLocation::i, 0);
    }
    if (!built)
    {
        notify("Failed to convert single to Sysex data");
        return;
    }
    switch (writeWholeFile(path, dump))
    {
    case WriteResult::NotCreated:
        notify("Failed to create file");
        break;
    case WriteResult::NotWritten:
        notify("Failed to write file");
        break;
    case WriteResult::Written:
        break;
    }
}

std::vector<zulib::Single> uiSingles::readSinglesFile(const std::string& path, bool singleImport)
{
    std::vector<uint8_t> bytes;
    // A failure to load gets a different message for the single import.
    if (!zulib::loadSysexFile(bytes, path))
    {
        notify(singleImport ? "Failed to load file." : "Failed to read file");
        return {};
    }
    zulib::Sysex sysex;
    if (!sysex.read(bytes, zulib::Sysex::AnyChannel))
    {
        notify("Failed to import Sysex data");
        return {};
    }
    // The notice is given here, so the callers can stop on the empty result without a second
    // message.
    if (sysex.singles.empty())
        notify("File didn't contain any singles");
    return std::move(sysex.singles);
}

void uiSingles::importSingles(const std::string& path, uint32_t button, uint32_t index)
{
    const bool single = button == SingleImport;
    const std::vector<zulib::Single> singles = readSinglesFile(path, single);
    if (singles.empty())
        return;
    if (!single)
    {
        importPage(singles, index);
        return;
    }
    // The single button takes one single only; a file with more must go through the page import.
    if (singles.size() >= 2)
    {
        notify("File contained more than one single, please import as Bank");
        return;
    }
    zulib::Plugin& plugin = *m_editor->getPlugin();
    bool stored = false;
    // stored is set inside recordSingles, so the import is recorded whether or not it succeeds.
    m_editor->recordSingles("IMPORT", index, 1, [&] { stored = plugin.storeSingle(index, singles.front()); });
    m_editor->applyPendingChanges();
    if (!stored)
        notify("Failed to import single");
}

void uiSingles::importPage(const std::vector<zulib::Single>& singles, uint32_t first)
{
    // The singles are copied into the lambda, which may run after this call has returned, once the
    // dialog has closed.
    auto store = [this, singles, first]
    {
        zulib::Plugin& plugin = *m_editor->getPlugin();
        bool stored = false;
        m_editor->recordSingles("IMPORT", first, static_cast<uint32_t>(singles.size()),
                                [&] { stored = plugin.setSingles(first, singles); });
        m_editor->applyPendingChanges();
        if (stored)
            return;
        // The core also answers false when every single was already in place: no refusal then.
        for (uint32_t k = 0; k < singles.size(); ++k)
        {
            zulib::Single present;
            // Any single that cannot be read back, or that differs from the file, counts as a
            // failed import.
            if (!plugin.getSingle(present, first + k) || !(present == singles[k]))
            {
                notify("Failed to import singles");
                return;
            }
        }
    };
    // Up to one page of singles is stored without asking.
    if (singles.size() <= PageSize)
    {
        store();
        return;
    }
    // Larger files must fit in the list: first 64 with 40 singles needs 104 entries, so a list of
    // 100 refuses it.
    if (m_list.size() < first + singles.size())
    {
        notify("Imported file contains more singles than there is space left. Please select a lower page to "
               "start import.");
        return;
    }
    ask("Imported file contains more singles than will fit on one page and will overwrite adjacent pages "
        "next to "
        "the currently displayed one. Please confirm to overwrite.",
        store);
}
