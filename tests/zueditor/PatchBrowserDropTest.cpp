// Files dropped on the patch browser, through the frame's window events as the X11 window hands
// them over: the marked entry while files hover, single and page imports at the pointer, several
// files in order, and refused files that leave the bank as it was.

#include "EditorFixture.h"
#include "zulib/patch/FactoryBanks.h"
#include "zulib/patch/Sysex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>

using namespace VSTGUI;
using namespace editortest;

namespace
{
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A factory single of the first ROM card under another name.
zulib::Single named(const char* name, uint32_t pick)
{
    zulib::Sysex factory;
    factory.read(std::vector<uint8_t>(zulib::factoryBankImages[1],
                                      zulib::factoryBankImages[1] + zulib::factoryBankImageSizes[1]),
                 zulib::Sysex::AnyChannel);
    zulib::Single single = factory.singles.at(pick % 64);
    std::memset(single.name, 0, sizeof single.name);
    std::memcpy(single.name, name, std::min(std::strlen(name), size_t{zulib::SingleNameLength}));
    return single;
}

std::vector<zulib::Single> namedBank(const char* prefix, uint32_t count)
{
    std::vector<zulib::Single> singles;
    for (uint32_t k = 0; k < count; ++k)
        singles.push_back(named((prefix + std::to_string(k)).c_str(), k));
    return singles;
}

struct Drops : OpenEditor
{
    fs::path folder = fs::temp_directory_path() / ("orvo-browser-drops-" + std::to_string(::getpid()));
    Drops() { fs::create_directories(folder); }
    ~Drops() { fs::remove_all(folder); }

    std::string file(const std::string& name, const std::vector<zulib::Single>& singles)
    {
        std::vector<uint8_t> bytes;
        if (singles.size() == 1)
            EXPECT_TRUE(zulib::Sysex::writeSingles(bytes, singles[0], 0, zulib::StorageLocation::I, 3));
        else
        {
            // 32 singles a dump, as the instrument sends a bank, alternating the internal halves.
            for (size_t first = 0; first < singles.size(); first += 32)
            {
                std::vector<uint8_t> dump;
                const size_t end = std::min(singles.size(), first + 32);
                EXPECT_TRUE(zulib::Sysex::writeSingles(
                    dump, std::span<const zulib::Single>(singles.data() + first, end - first), 0,
                    (first / 32) % 2 == 0 ? zulib::StorageLocation::I : zulib::StorageLocation::i, 0));
                bytes.insert(bytes.end(), dump.begin(), dump.end());
            }
        }
        writeBytes(folder / name, bytes);
        return (folder / name).string();
    }
    std::string raw(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        writeBytes(folder / name, bytes);
        return (folder / name).string();
    }
    CTextLabel* entry(uint32_t k) const
    {
        const char name[] = {'s', 'i', 'n', 'g', 'l', 'e', char('A' + k / 8), char('0' + k % 8), 0};
        return view<CTextLabel>(name);
    }
    CPoint at(uint32_t k) const { return centreOf(entry(k)); }
    // Drops paths on entry k of the page shown, answering the dialogs; the message texts.
    std::vector<std::string> drop(uint32_t k, const std::vector<std::string>& paths,
                                  const std::vector<std::string>& answers = {}, bool* taken = nullptr)
    {
        ScriptedDialogs dialogs(answers);
        EXPECT_TRUE(frame()->onPlatformFileDragOver(at(k)));
        const bool result = frame()->onPlatformFileDrop(at(k), paths);
        if (taken != nullptr)
            *taken = result;
        EXPECT_TRUE(idleUntilDialogsClosed());
        return dialogs.messages();
    }
    std::vector<zulib::Single> bank()
    {
        std::vector<zulib::Single> all(plugin.getSingleCount());
        for (uint32_t i = 0; i < all.size(); ++i)
            EXPECT_TRUE(plugin.getSingle(all[i], i));
        return all;
    }
};
} // namespace

TEST(PatchBrowserDrop, TheEntryUnderHoveringFilesIsMarkedUntilTheyLeave)
{
    Drops drops;
    const CColor before = pixelAt(drops.frame(), int(drops.at(5).x), int(drops.at(5).y) - 8);
    EXPECT_TRUE(drops.frame()->onPlatformFileDragOver(drops.at(5)));
    EXPECT_TRUE(drops.entry(5)->hasFrame());
    EXPECT_NE(pixelAt(drops.frame(), int(drops.at(5).x), int(drops.at(5).y) - 8), before);
    // Moving on moves the mark; only one entry is marked at a time.
    EXPECT_TRUE(drops.frame()->onPlatformFileDragOver(drops.at(12)));
    EXPECT_FALSE(drops.entry(5)->hasFrame());
    EXPECT_TRUE(drops.entry(12)->hasFrame());
    // Off the list (the LCD's corner) nothing is marked and nothing would be taken.
    EXPECT_FALSE(drops.frame()->onPlatformFileDragOver({2, 2}));
    EXPECT_FALSE(drops.entry(12)->hasFrame());
    EXPECT_TRUE(drops.frame()->onPlatformFileDragOver(drops.at(3)));
    drops.frame()->onPlatformFileDragLeave();
    EXPECT_FALSE(drops.entry(3)->hasFrame());
    EXPECT_EQ(pixelAt(drops.frame(), int(drops.at(5).x), int(drops.at(5).y) - 8), before);

    // While a search is shown, positions and list indices differ: no drops.
    drops.type("searchSingle", "a");
    EXPECT_FALSE(drops.frame()->onPlatformFileDragOver(drops.at(0)));
    EXPECT_FALSE(drops.entry(0)->hasFrame());
}

TEST(PatchBrowserDrop, OneSingleLandsOnTheEntryAndABankOnThePage)
{
    Drops drops;
    drops.click("btBankInc"); // page 1: positions 32-63
    const std::vector<zulib::Single> before = drops.bank();
    EXPECT_TRUE(drops.drop(7, {drops.file("one.syx", {named("DROPPED", 9)})}).empty());
    EXPECT_EQ(drops.name(39), "DROPPED");
    std::vector<zulib::Single> expected = before;
    expected[39] = named("DROPPED", 9);
    EXPECT_EQ(drops.bank(), expected);
    EXPECT_NE(drops.entry(7)->getText().find("DROPPED*"), std::string::npos);
    EXPECT_FALSE(drops.entry(7)->hasFrame()); // the mark went with the drop

    // A page of 32 replaces page 1 from its start, wherever on the page it was dropped.
    const std::vector<zulib::Single> page = namedBank("PG", 32);
    EXPECT_TRUE(drops.drop(20, {drops.file("page.syx", page)}).empty());
    const std::vector<zulib::Single> afterSingle = [&]
    {
        std::vector<zulib::Single> b = before;
        b[39] = named("DROPPED", 9);
        return b;
    }();
    for (uint32_t k = 0; k < 32; ++k)
        expected[32 + k] = page[k];
    EXPECT_EQ(drops.bank(), expected);

    // Each drop is one step of the history.
    EXPECT_TRUE(drops.editor->undo());
    EXPECT_EQ(drops.bank(), afterSingle);
    EXPECT_TRUE(drops.editor->undo());
    EXPECT_EQ(drops.bank(), before);
    EXPECT_TRUE(drops.editor->redo());
    EXPECT_EQ(drops.bank(), afterSingle);
}

TEST(PatchBrowserDrop, SeveralFilesLandInTheirOrder)
{
    Drops drops;
    const std::vector<zulib::Single> before = drops.bank();
    const std::vector<zulib::Single> pageA = namedBank("A", 32);
    const std::vector<zulib::Single> pageB = namedBank("B", 32);
    // Singles fill the entries from the pointer on, pages the pages from the shown one on.
    EXPECT_TRUE(drops
                    .drop(30,
                          {drops.file("first.syx", {named("FIRST", 1)}), drops.file("pa.syx", pageA),
                           drops.file("second.syx", {named("SECOND", 2)}), drops.file("pb.syx", pageB)},
                          {"yes"})
                    .size() == 1); // the question about overwriting the next page
    std::vector<zulib::Single> expected = before;
    for (uint32_t k = 0; k < 32; ++k)
    {
        expected[k] = pageA[k];
        expected[32 + k] = pageB[k];
    }
    // In file order: FIRST on 30, page A over it, SECOND on 31 over page A, page B on 32-63.
    expected[31] = named("SECOND", 2);
    EXPECT_EQ(drops.bank(), expected);

    // Answering no to the question changes nothing.
    const std::vector<zulib::Single> now = drops.bank();
    drops.drop(0, {drops.file("p1.syx", namedBank("C", 32)), drops.file("p2.syx", namedBank("D", 32))},
               {"no"});
    EXPECT_EQ(drops.bank(), now);
}

TEST(PatchBrowserDrop, ARefusedFileLeavesEveryEntryAsItWas)
{
    Drops drops;
    zulib::Single single = named("GOOD", 3);
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "Failed to read file"},
        {"damaged dump", {0xF7}, "File didn't contain any singles"},
        {"multis only", {}, "File didn't contain any singles"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = c.bytes;
        if (bytes == std::vector<uint8_t>{0xF7})
        {
            // A one-single dump cut short in its middle.
            bytes.clear();
            EXPECT_TRUE(zulib::Sysex::writeSingles(bytes, single, 0, zulib::StorageLocation::I, 3));
            bytes.erase(bytes.begin() + 20, bytes.begin() + 40);
        }
        if (bytes.empty())
        {
            const std::vector<uint8_t> image(zulib::factoryBankImages[1],
                                             zulib::factoryBankImages[1] + zulib::factoryBankImageSizes[1]);
            bytes.assign(image.begin() + 5650, image.end()); // the card's multi dump
        }
        const std::vector<zulib::Single> before = drops.bank();
        bool taken = true;
        // A good file before the bad one is not imported either.
        const std::vector<std::string> messages =
            drops.drop(4, {drops.file("good.syx", {single}), drops.raw("bad.syx", bytes)}, {"ok"}, &taken);
        EXPECT_FALSE(taken);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(drops.bank(), before);
    }
    // A page that would run past the end of the bank.
    for (int i = 0; i < 23; ++i)
        drops.click("btBankInc");
    const std::vector<zulib::Single> before = drops.bank();
    EXPECT_EQ(drops.drop(0, {drops.file("big.syx", namedBank("E", 64))}, {"ok"}),
              std::vector<std::string>{"Imported file contains more singles than there is space left. Please "
                                       "select a lower page to start import."});
    EXPECT_EQ(drops.bank(), before);
}
