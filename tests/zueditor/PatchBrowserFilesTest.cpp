// Export and import of singles and pages through the real editor: the file dialog and the
// message boxes are answered by a scripted dialog program, the files are real files, and a MIDI
// file made by csvmidi stands for the files other programs write.

#include "EditorFixture.h"
#include "zulib/patch/FactoryBanks.h"
#include "zulib/patch/Sysex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

using namespace VSTGUI;
using namespace editortest;

namespace
{
// Reads the whole file as raw bytes. A path that cannot be opened gives an unopened stream whose
// reads hit end at once, so the result is empty.
std::vector<uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is flushed and closed at the end of this statement, so the bytes are on
// disk before the caller goes on. Write errors are not checked.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Takes a by value, so the caller's vector stays as it was and b is appended to the copy.
std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first ROM card of the factory content: a dump of 32 singles, another of 32, and one of 32
// multis.
std::vector<uint8_t> factoryImage()
{
    return std::vector<uint8_t>(zulib::factoryBankImages[1],
                                zulib::factoryBankImages[1] + zulib::factoryBankImageSizes[1]);
}
// The page-import test treats the first 2825 bytes of the image as one 32-single dump. 5650 skips
// both single dumps, so the slice is the multi dump alone, which the import tests expect to hold
// no singles.
std::vector<uint8_t> multiDump()
{
    const std::vector<uint8_t> image = factoryImage();
    return std::vector<uint8_t>(image.begin() + 5650, image.end());
}

// A factory single under another name and volume.
zulib::Single named(const char* name, uint8_t volume)
{
    // AnyChannel lets the factory dump parse whatever channel byte it carries.
    zulib::Sysex factory;
    factory.read(factoryImage(), zulib::Sysex::AnyChannel);
    // The card holds 64 singles, so volume % 64 always picks one of them. For example, 77 takes
    // single 13 and 42 takes single 42. Different volumes, as with "One"/1 and "Two"/2, start from
    // different factory singles.
    zulib::Single single = factory.singles.at(volume % 64);
    // The whole name is zeroed first, so a short name leaves no factory characters behind. The
    // copy then stops at SingleNameLength.
    std::memset(single.name, 0, sizeof single.name);
    std::memcpy(single.name, name, std::min(std::strlen(name), size_t{zulib::SingleNameLength}));
    single.volume = volume;
    return single;
}

std::vector<uint8_t> singleDump(const zulib::Single& single)
{
    std::vector<uint8_t> out;
    // The dump names location I, number 5. The import tests expect the single to land on the
    // currently selected position instead, such as 300 or 123.
    EXPECT_TRUE(zulib::Sysex::writeSingles(out, single, 0, zulib::StorageLocation::I, 5));
    return out;
}

// Gives an open editor a folder per process, created before each test and removed with all its
// contents afterwards. The export test can therefore count exactly the files it wrote, and the
// process id keeps parallel test runs apart.
struct Files : OpenEditor
{
    fs::path folder = fs::temp_directory_path() / ("orvo-browser-files-" + std::to_string(::getpid()));
    Files() { fs::create_directories(folder); }
    ~Files() { fs::remove_all(folder); }

    // A failed read is recorded as a test failure, but a default Single is still returned so the
    // test can go on.
    zulib::Single single(uint32_t position)
    {
        zulib::Single out;
        EXPECT_TRUE(plugin.getSingle(out, position));
        return out;
    }
    // Presses the button, answers the dialogs in order and waits until all have closed.
    std::vector<std::string> run(const char* button, const std::vector<std::string>& answers)
    {
        // The scripted dialogs must exist before the click, so the dialogs the button opens take
        // these answers in order. Calls are copied out before the object is destroyed at the end
        // of the call.
        ScriptedDialogs dialogs(answers);
        click(button);
        EXPECT_TRUE(idleUntilDialogsClosed());
        lastCalls = dialogs.calls();
        // These are the texts of the message boxes shown. The list is empty when the action needed
        // no message box.
        return dialogs.messages();
    }
    void showPage(uint32_t page)
    {
        // Turns pages relative to the one shown. From page 1, showPage(1) moves to page 2, which
        // is why the export test passes only the difference.
        for (uint32_t i = 0; i < page; ++i)
            click("btBankInc");
    }
    // Holds the argument list of each dialog-program call from the latest run, one entry per call.
    std::vector<std::vector<std::string>> lastCalls;
};

std::vector<zulib::Single> readSingles(const fs::path& path, zulib::Sysex& sysex)
{
    // The caller's Sysex keeps the parsed content; the singles are also returned as a copy.
    EXPECT_TRUE(sysex.read(readBytes(path), zulib::Sysex::AnyChannel)) << path;
    return sysex.singles;
}
} // namespace

TEST(PatchBrowserFiles, FileDialogsOfferTheirKindFiltersAndTitle)
{
    const struct
    {
        const char* button;
        bool save;
        bool midiFilter;
    } cases[] = {{"btSingleExport", true, false},
                 {"btSingleImport", false, true},
                 {"btBankExport", true, false},
                 {"btBankImport", false, true}};
    // One fixture serves every case. "cancel" closes the file dialog without a file, so nothing
    // carries over to the next case.
    Files files;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        files.run(c.button, {"cancel"});
        // Cancelling opens no message box, so exactly one program call is left.
        ASSERT_EQ(files.lastCalls.size(), 1u);
        const std::vector<std::string>& arguments = files.lastCalls[0];
        auto has = [&](const std::string& argument)
        { return std::find(arguments.begin(), arguments.end(), argument) != arguments.end(); };
        EXPECT_TRUE(has("--file-selection"));
        EXPECT_TRUE(has("--title=Choose a sysex file"));
        EXPECT_EQ(has("--save"), c.save);
        EXPECT_TRUE(has("--file-filter=Sysex File (*.syx) | *.syx"));
        EXPECT_EQ(has("--file-filter=Midi File (*.mid) | *.mid"), c.midiFilter);
    }
}

TEST(PatchBrowserFiles, ExportNamesGetTheSysexExtensionOnlyWhenTheyLackIt)
{
    const struct
    {
        const char* typed;
        const char* written;
    } cases[] = {{"patch", "patch.syx"}, {"PATCH.SYX", "PATCH.SYX.syx"}, {"old.syx.txt", "old.syx.txt"}};
    Files files;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // An empty message list means the export succeeded without any message box.
        EXPECT_TRUE(files.run("btSingleExport", {"file " + (files.folder / c.typed).string()}).empty());
        EXPECT_TRUE(fs::exists(files.folder / c.written));
    }
    // Exactly three entries, so no case wrote a second file.
    EXPECT_EQ(std::distance(fs::directory_iterator(files.folder), fs::directory_iterator()), 3);
}

TEST(PatchBrowserFiles, ExportedDumpsCarryTheInternalLocationOfTheirPosition)
{
    const struct
    {
        uint32_t position;
        uint8_t number; // byte 7 of a one-single dump
    } singles[] = {{0, 0}, {31, 31}, {32, 32}, {96, 32}, {127, 63}};
    Files files;
    for (const auto& c : singles)
    {
        SCOPED_TRACE(c.position);
        // Single export writes the current single, so the position is selected first.
        files.plugin.setSingle(c.position);
        const fs::path path = files.folder / ("single" + std::to_string(c.position) + ".syx");
        files.run("btSingleExport", {"file " + path.string()});
        const std::vector<uint8_t> bytes = readBytes(path);
        // Eight bytes come before the block and one closing byte comes after it.
        ASSERT_EQ(bytes.size(), 8u + zulib::SingleBlockSize + 1);
        EXPECT_EQ(bytes[3], 0x20); // one-single dump
        EXPECT_EQ(bytes[6], 0);    // internal
        EXPECT_EQ(bytes[7], c.number);
        zulib::Sysex sysex;
        ASSERT_EQ(readSingles(path, sysex).size(), 1u);
        EXPECT_EQ(sysex.singles[0], files.single(c.position));
    }

    const struct
    {
        uint32_t page;
        uint8_t half; // byte 7 of a 32-single dump: 0x00 for I, 0x20 for i
    } pages[] = {{1, 0x20}, {2, 0x00}};
    // Records the page already shown, so showPage receives only the step still needed: one click
    // for page 1, one more for page 2.
    uint32_t shown = 0;
    for (const auto& c : pages)
    {
        SCOPED_TRACE(c.page);
        files.showPage(c.page - shown);
        shown = c.page;
        const fs::path path = files.folder / ("page" + std::to_string(c.page) + ".syx");
        files.run("btBankExport", {"file " + path.string()});
        const std::vector<uint8_t> bytes = readBytes(path);
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(bytes[3], 0x21); // 32-single dump
        EXPECT_EQ(bytes[7], c.half);
        zulib::Sysex sysex;
        const std::vector<zulib::Single> read = readSingles(path, sysex);
        ASSERT_EQ(read.size(), 32u);
        for (uint32_t k = 0; k < 32; ++k)
            EXPECT_EQ(read[k], files.single(c.page * 32 + k)) << k;
    }
}

TEST(PatchBrowserFiles, ExportedFilesImportBackIdentical)
{
    Files files;
    files.showPage(1);
    const fs::path page = files.folder / "page.syx";
    files.run("btBankExport", {"file " + page.string()});
    // The page 1 dump carries half 0x20, yet it is imported on page 2. The page import writes to
    // the displayed page, not to the half named in the file.
    files.click("btBankInc");
    EXPECT_TRUE(files.run("btBankImport", {"file " + page.string()}).empty());
    for (uint32_t k = 0; k < 32; ++k)
        EXPECT_EQ(files.single(64 + k), files.single(32 + k)) << k;

    files.plugin.setSingle(40);
    const fs::path one = files.folder / "one.syx";
    files.run("btSingleExport", {"file " + one.string()});
    // The dump of position 40 lands on the current position 700, not on the number stored in the
    // file.
    files.plugin.setSingle(700);
    EXPECT_TRUE(files.run("btSingleImport", {"file " + one.string()}).empty());
    EXPECT_EQ(files.single(700), files.single(40));
}

TEST(PatchBrowserFiles, ExportReportsFilesThatCannotBeWrittenAndLeavesNoPart)
{
    Files files;
    // The folder "missing" was never created, so opening the file fails before anything is
    // written.
    EXPECT_EQ(files.run("btSingleExport", {"file " + (files.folder / "missing" / "x.syx").string()}),
              std::vector<std::string>{"Failed to create file"});

    // The device that is always full: the bytes fit the buffer, the close cannot write them.
    const fs::path full = files.folder / "full.syx";
    fs::create_symlink("/dev/full", full);
    EXPECT_EQ(files.run("btBankExport", {"file " + full.string(), "ok"}),
              std::vector<std::string>{"Failed to write file"});
    // The failed export must not leave the link behind. Removing the link must not affect the
    // device it points to.
    EXPECT_FALSE(fs::is_symlink(full));
    EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST(PatchBrowserFiles, SingleImportTakesOneSingleAndIgnoresMultis)
{
    Files files;
    files.plugin.setSingle(300);
    const zulib::Single mine = named("Imported", 77);
    const fs::path withMulti = files.folder / "with-multi.syx";
    // A multi dump after the single does not count as a second single, so this file still imports.
    writeBytes(withMulti, concat(singleDump(mine), multiDump()));
    EXPECT_TRUE(files.run("btSingleImport", {"file " + withMulti.string()}).empty());
    EXPECT_EQ(files.single(300), mine);

    // Read before the selection changes, so the refused import can be compared against it.
    const zulib::Single before = files.single(301);
    files.plugin.setSingle(301);
    const fs::path two = files.folder / "two.syx";
    writeBytes(two, concat(singleDump(named("One", 1)), singleDump(named("Two", 2))));
    // Two singles are refused with a message, and the current position keeps its single.
    EXPECT_EQ(files.run("btSingleImport", {"file " + two.string(), "ok"}),
              std::vector<std::string>{"File contained more than one single, please import as Bank"});
    EXPECT_EQ(files.single(301), before);
}

TEST(PatchBrowserFiles, ImportFailuresAreReportedAndChangeNothing)
{
    Files files;
    const fs::path text = files.folder / "text.syx";
    // Plain text with no sysex bytes in it.
    std::ofstream(text) << "not sysex";
    const fs::path broken = files.folder / "broken.syx";
    writeBytes(broken, {0xF0, 0x40, 0x00, 0x7F, 0x00, 0x03, 0x00, 0x00, 0xF7}); // no such function
    const fs::path multis = files.folder / "multis.syx";
    writeBytes(multis, multiDump());
    const struct
    {
        const char* button;
        fs::path file;
        const char* message;
    } cases[] = {{"btSingleImport", text, "Failed to load file."},
                 {"btBankImport", text, "Failed to read file"},
                 {"btSingleImport", files.folder / "absent.syx", "Failed to load file."},
                 {"btSingleImport", broken, "Failed to import Sysex data"},
                 {"btBankImport", multis, "File didn't contain any singles"}};
    // Pages 0 and 1 are snapshot: page 0 is shown, and a page import that went through would
    // change it.
    std::vector<zulib::Single> before;
    for (uint32_t p = 0; p < 64; ++p)
        before.push_back(files.single(p));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(files.run(c.button, {"file " + c.file.string(), "ok"}),
                  std::vector<std::string>{c.message});
    }
    for (uint32_t p = 0; p < 64; ++p)
        EXPECT_EQ(files.single(p), before[p]) << p;
}

TEST(PatchBrowserFiles, PageImportOfMoreThanAPageAsksAndNeverRunsPastTheEnd)
{
    Files files;
    const fs::path bank = files.folder / "bank.syx";
    writeBytes(bank, factoryImage()); // 64 singles of the first ROM card and its multis
    zulib::Sysex sysex;
    const std::vector<zulib::Single> incoming = readSingles(bank, sysex);
    // 64 singles are two pages' worth, more than one page, so the import has to ask.
    ASSERT_EQ(incoming.size(), 64u);
    const zulib::Single first = files.single(0);

    const std::string asks =
        "Imported file contains more singles than will fit on one page and will overwrite "
        "adjacent pages next to the currently displayed one. Please confirm to overwrite.";
    // "no" cancels the whole import; even the first slot keeps its single.
    EXPECT_EQ(files.run("btBankImport", {"file " + bank.string(), "no"}), std::vector<std::string>{asks});
    EXPECT_EQ(files.single(0), first);
    // After "yes", the displayed page 0 and the next page 1 take all 64 singles in file order.
    EXPECT_EQ(files.run("btBankImport", {"file " + bank.string(), "yes"}), std::vector<std::string>{asks});
    for (uint32_t k = 0; k < 64; ++k)
        EXPECT_EQ(files.single(k), incoming[k]) << k;

    // Moving 23 pages from page 0 reaches page 23, positions 736–767, the last page. 64 singles
    // from 736 would run to 799, so the import is refused with a single message and no question.
    files.showPage(23);
    const zulib::Single last = files.single(736);
    EXPECT_EQ(files.run("btBankImport", {"file " + bank.string(), "ok"}),
              std::vector<std::string>{
                  "Imported file contains more singles than there is space left. Please select a "
                  "lower page to start import."});
    EXPECT_EQ(files.single(736), last);

    // A page's worth or less never asks.
    const fs::path page = files.folder / "page.syx";
    const std::vector<uint8_t> image = factoryImage();
    // Only the first 32-single dump is kept. It fills positions 736–767 exactly, so no question is
    // asked.
    writeBytes(page, std::vector<uint8_t>(image.begin(), image.begin() + 2825));
    EXPECT_TRUE(files.run("btBankImport", {"file " + page.string()}).empty());
    for (uint32_t k = 0; k < 32; ++k)
        EXPECT_EQ(files.single(736 + k), incoming[k]) << k;
}

TEST(PatchBrowserFiles, AMidiFileWithSingleDumpsImportsLikeASysexFile)
{
    Files files;
    const zulib::Single mine = named("From MIDI", 42);
    const std::vector<uint8_t> dump = singleDump(mine);
    // csvmidi's System_exclusive record carries the bytes after F0, F7 included.
    std::ostringstream csv;
    // The header declares format 0, one track and a division of 96. The record length leaves out
    // the leading byte, which is why the loop below starts at index 1.
    csv << "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, System_exclusive, " << dump.size() - 1;
    for (size_t i = 1; i < dump.size(); ++i)
        csv << ", " << int{dump[i]};
    csv << "\n1, 10, End_track\n0, 0, End_of_file\n";
    const fs::path csvPath = files.folder / "dump.csv";
    const fs::path midi = files.folder / "dump.mid";
    std::ofstream(csvPath) << csv.str();
    // csvmidi must be on the PATH. A non-zero exit status stops the test before any import is
    // tried.
    ASSERT_EQ(std::system(("csvmidi '" + csvPath.string() + "' '" + midi.string() + "'").c_str()), 0);

    files.plugin.setSingle(123);
    // The MIDI file goes through the same single import and lands on the current position 123.
    EXPECT_TRUE(files.run("btSingleImport", {"file " + midi.string()}).empty());
    EXPECT_EQ(files.single(123), mine);
}

TEST(PatchBrowserFiles, WithoutADialogProgramTheFileButtonsSaySo)
{
    Files files;
    // While this object exists, no button opens a dialog; the title label shows the message
    // instead.
    NoDialogProgram none;
    for (const char* button : {"btSingleExport", "btSingleImport", "btBankExport", "btBankImport"})
    {
        SCOPED_TRACE(button);
        files.click(button);
        EXPECT_EQ(files.frame()->getPendingDialogCount(), 0u);
        EXPECT_EQ(files.view<CTextLabel>("romcardName")->getText(), "INSTALL ZENITY FOR FILES");
    }
}
