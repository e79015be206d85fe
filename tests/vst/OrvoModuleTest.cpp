// Drives the built Orvo.so only through the VST 2.4 binary interface, as a host does.

#include "HostFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

using namespace vsttest;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using vst24::PluginRequest;

namespace
{

constexpr int32_t kParameters = 109;
constexpr int32_t kPrograms = 768;

// This starts an instance with startedOrvo's default arguments.
std::unique_ptr<vst24::HostedPlugin> orvo()
{
    return startedOrvo();
}

// The module's log lines carry the adapter's function names.
bool hasLine(const std::vector<std::string>& lines, const std::string& function, const std::string& message)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line)
                       {
                           // A line matches when it begins with the function name followed by "@",
                           // ends with the message, and contains ": " plus the message, as in
                           // "function@...: message".
                           return line.rfind(function + "@", 0) == 0 && line.size() >= message.size() &&
                                  line.compare(line.size() - message.size(), message.size(), message) == 0 &&
                                  line.find(": " + message) != std::string::npos;
                       });
}

std::vector<uint8_t> singleRequest(uint8_t number)
{
    // Only byte 7 varies. The tests below answer this request with a 97-byte dump whose byte 7
    // repeats the number given.
    return {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, number, 0xF7};
}

} // namespace

TEST(OrvoModule, ExportsOnlyTheEntryPointUnderBothNames)
{
    std::string error;
    std::unique_ptr<vst24::SharedLibrary> module = vst24::SharedLibrary::open(orvoModulePath(), error);
    ASSERT_TRUE(module) << error;
    void* entry = module->symbol("VSTPluginMain");
    EXPECT_NE(entry, nullptr);
    // The host may look up either name, and both must resolve to the same function.
    EXPECT_EQ(module->symbol("main"), entry);
    // Nothing of ours beyond the entry point: no C++ class, no library symbol.
    EXPECT_EQ(module->symbol("vstPluginMainAlias"), nullptr);
    // A C++ constructor symbol of the adapter class must not resolve from outside the module.
    EXPECT_EQ(module->symbol("_ZN16MyVSTAudioEffectC1EPFlP7AEffectiilPvfE"), nullptr);
    EXPECT_EQ(module->symbol("DllMain"), nullptr);
}

TEST(OrvoModule, EntryRefusesAHostWithoutVersion)
{
    // This callback answers 0 to every request, the version request included, so the entry point
    // must return no instance.
    auto oldHost = [](AEffect*, int32_t, int32_t, intptr_t, void*, float) -> intptr_t { return 0; };
    EXPECT_EQ(orvoModule().entry()(oldHost), nullptr);
}

TEST(OrvoModule, IdentityAsTheHostSeesIt)
{
    // Output is captured before the instance is created, so the constructor's log lines are
    // included.
    StdoutCapture capture;
    auto plugin = orvo();
    const std::vector<std::string> lines = capture.lines();
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(hasLine(lines, "MyVSTAudioEffect::MyVSTAudioEffect", "Initializing plugin"));
    EXPECT_TRUE(hasLine(lines, "MyVSTAudioEffect::MyVSTAudioEffect", "Initialization completed"));
    const AEffect* effect = plugin->effect();
    EXPECT_EQ(effect->magic, vst24::kEffectMagic);
    // The ID packs four character codes, with the first in the highest byte.
    EXPECT_EQ(effect->uniqueID, ('v' << 24) | ('O' << 16) | ('r' << 8) | 'v');
    EXPECT_EQ(effect->numPrograms, kPrograms);
    EXPECT_EQ(effect->numParams, kParameters);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->version, 1);
    // An editor (the Windows module has none yet), replacing process, program chunks, synth.
#ifdef _WIN32
    EXPECT_EQ(effect->flags, vst24::EffectFlags::CanReplacing | vst24::EffectFlags::ProgramChunks |
                                 vst24::EffectFlags::IsSynth);
#else
    EXPECT_EQ(effect->flags, vst24::EffectFlags::HasEditor | vst24::EffectFlags::CanReplacing |
                                 vst24::EffectFlags::ProgramChunks | vst24::EffectFlags::IsSynth);
#endif
    EXPECT_EQ(effect->processDoubleReplacing, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);

    EXPECT_EQ(plugin->effectName(), "Vesk' Orvo");
    EXPECT_EQ(plugin->productString(), "Vesk' Orvo");
    EXPECT_EQ(plugin->vendorString(), "Vesk Quendrel");
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetVendorVersion), 108);
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetPlugCategory), 2);
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetVstVersion), 2400);
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetNumMidiInputChannels), 1);
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetNumMidiOutputChannels), 1);
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetProgram), 0);
    EXPECT_EQ(plugin->dispatch(PluginRequest::BeginSetProgram), 1);
    EXPECT_EQ(plugin->dispatch(PluginRequest::EndSetProgram), 1);
    EXPECT_EQ(plugin->dispatch(PluginRequest::BeginLoadBank), 1);
    EXPECT_EQ(plugin->dispatch(PluginRequest::BeginLoadProgram), 1);
    // Index 50 lies inside the registry and is automatable; index 109, one past the last
    // parameter, is not.
    EXPECT_EQ(plugin->dispatch(PluginRequest::CanBeAutomated, 50), 1);
    EXPECT_EQ(plugin->dispatch(PluginRequest::CanBeAutomated, kParameters), 0);
#ifndef _WIN32
    // Before the editor first opens, the host gets the size it will open with.
    ERect* rect = nullptr;
    // The plug-in writes a pointer to a rectangle it keeps itself, so the test only reads through
    // it.
    EXPECT_EQ(plugin->dispatch(PluginRequest::EditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->right, 1024);
    EXPECT_EQ(rect->bottom, 576);
#endif
    // The host record must report no text overrun across all the string requests made above.
    EXPECT_EQ(plugin->record().textOverruns, 0);
}

TEST(OrvoModule, ResumeAsksTheHostForMidi)
{
    std::string error;
    auto plugin = vst24::HostedPlugin::create(orvoModule(), error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->record().wantMidiCount, 0);
    plugin->start(48000, 256);
    // Starting the instance asks the host for MIDI exactly once.
    EXPECT_EQ(plugin->record().wantMidiCount, 1);
}

TEST(OrvoModule, CanDoAnswersItsListIgnoringCaseAndLogsTheRest)
{
    auto plugin = orvo();
    struct Case
    {
        const char* text;
        intptr_t answer;
    };
    // Matching ignores case, as the all-capitals and capital-initial spellings show. Only the two
    // unsupported features answer 0.
    const Case cases[] = {
        {"receiveVstMidiEvent", 1},
        {"receiveVstMidiEvents", 1},
        {"receiveVstEvents", 1},
        {"RECEIVEVSTEVENTS", 1},
        {"receiveVstTimeInfo", 1},
        {"2in2out", 1},
        {"0in2out", 1},
        {"sendVstMidiEvent", 1},
        {"sendVstMidiEvents", 1},
        {"SendVstEvents", 1},
        {"offline", 0},
        {"bypass", 0},
    };
    // The capture starts after creation, so only canDo's own lines are collected.
    StdoutCapture capture;
    std::vector<intptr_t> answers;
    for (const Case& c : cases)
    {
        // The text is copied into a std::string, because dispatch takes a non-const pointer.
        std::string text = c.text;
        answers.push_back(plugin->dispatch(PluginRequest::CanDo, 0, 0, text.data()));
    }
    const std::vector<std::string> lines = capture.lines();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(answers[i], cases[i].answer) << cases[i].text;
    EXPECT_TRUE(hasLine(lines, "MyVSTAudioEffect::canDo", "canDo: offline"));
    EXPECT_TRUE(hasLine(lines, "MyVSTAudioEffect::canDo", "canDo: bypass"));
    // Exactly two lines are expected, for the two refused requests; the accepted requests log
    // nothing.
    EXPECT_EQ(lines.size(), 2u);
}

TEST(OrvoModule, ParameterNamesLabelsAndDisplays)
{
    auto plugin = orvo();
    struct Case
    {
        int32_t index;
        const char* name;
        const char* label;
    };
    const Case cases[] = {
        {0, "Name01", ""},     {9, "Name10", ""},    {10, "CommonVo", "dB"}, {11, "CommonPo", ""},
        {19, "LfoSpeed", ""},  {23, "ABDepth", ""},  {27, "S1Mute", ""},     {39, "S1Wave", ""},
        {106, "S4KS>Fre", ""}, {107, "Mix 1/2", ""}, {108, "Mix 3/4", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(plugin->parameterName(c.index), c.name) << c.index;
        EXPECT_EQ(plugin->parameterLabel(c.index), c.label) << c.index;
    }
    // Every text of every parameter fits the interface's eight characters; only a name
    // character past the end of the name displays as nothing.
    for (int32_t i = 0; i < kParameters; ++i)
    {
        EXPECT_FALSE(plugin->parameterName(i).empty()) << i;
        // Indices 0..9 are the name characters. A character past the end of the name may display
        // as nothing, while every other parameter must display something.
        EXPECT_TRUE(i < 10 || !plugin->parameterDisplay(i).empty()) << i;
        // The label is fetched only so that any overrun it causes is counted.
        plugin->parameterLabel(i);
    }
    EXPECT_EQ(plugin->record().textOverruns, 0);

    // Displays follow the values the host sets.
    plugin->setParameter(10, 0.0f);
    EXPECT_FLOAT_EQ(plugin->getParameter(10), 0.0f);
    EXPECT_EQ(plugin->parameterDisplay(10), "1");
    plugin->setParameter(107, 0.375f); // -0.25
    EXPECT_EQ(plugin->parameterDisplay(107), "-0.25");
    plugin->setParameter(20, 1.0f);
    EXPECT_EQ(plugin->parameterDisplay(20), "Random");
    plugin->setParameter(35, 60.0f / 127.0f);
    EXPECT_EQ(plugin->parameterDisplay(35), "C1");
    plugin->setParameter(39, 0.0f);
    // Waveform value 0 shows the wave name, cut to eight characters.
    EXPECT_EQ(plugin->parameterDisplay(39), "001: Sin"); // the wave name, cut to eight characters
}

TEST(OrvoModule, ParameterPropertiesGiveUniqueLabelsInFiveSections)
{
    // Hosts cut parameter names to eight characters, so they show these labels instead.
    auto plugin = orvo();
    std::set<std::string> labels, shortLabels;
    // Each section label maps to its category number and the number of parameters seen under it.
    std::map<std::string, std::pair<int, int>> sections; // label -> category, parameters counted
    for (int32_t i = 0; i < kParameters; ++i)
    {
        ParameterProperties p;
        ASSERT_TRUE(plugin->parameterProperties(i, p)) << i;
        const char* labelEnd = static_cast<const char*>(std::memchr(p.label, 0, sizeof p.label));
        const char* shortEnd = static_cast<const char*>(std::memchr(p.shortLabel, 0, sizeof p.shortLabel));
        const char* sectionEnd =
            static_cast<const char*>(std::memchr(p.categoryLabel, 0, sizeof p.categoryLabel));
        ASSERT_TRUE(labelEnd && shortEnd && sectionEnd) << "unterminated text of " << i;
        const std::string label(p.label), shortLabel(p.shortLabel);
        EXPECT_FALSE(label.empty()) << i;
        EXPECT_FALSE(shortLabel.empty()) << i;
        EXPECT_LE(shortLabel.size(), 7u) << i;
        EXPECT_TRUE(labels.insert(label).second) << "label \"" << label << "\" of " << i << " twice";
        EXPECT_TRUE(shortLabels.insert(shortLabel).second) << "short label \"" << shortLabel << "\" twice";
        EXPECT_TRUE(p.flags & vst24::kParameterSupportsDisplayCategory) << i;
        EXPECT_FALSE(p.flags & vst24::kParameterUsesIntegerMinMax) << "host values stay 0..1";
        auto& section = sections[std::string(p.categoryLabel)];
        // The first parameter seen in a section fixes that section's category number, and every
        // later one must agree with it.
        if (section.second == 0)
            section.first = p.category;
        EXPECT_EQ(section.first, p.category) << i;
        // Every section reports at least 20 members, the size of the smallest section.
        EXPECT_GE(p.numParametersInCategory, 20) << i;
        ++section.second;
    }
    ASSERT_EQ(sections.size(), 5u);
    // The sections sum to the whole registry: 29 + 4 × 20 = 109 = kParameters.
    EXPECT_EQ(sections["Common"], std::make_pair(1, 29));
    // Sections S1..S4 carry categories 2..5, following Common at 1.
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(sections["S" + std::to_string(s)], std::make_pair(s + 1, 20)) << s;

    struct Case
    {
        int32_t index;
        const char* label;
        const char* shortLabel;
        bool isSwitch;
    };
    const Case cases[] = {
        {0, "Name Character 1", "Name 1", false}, {10, "Volume", "Volume", false},
        {13, "AM S1/S2", "AM 1/2", false},        {27, "S1 Mute", "S1Mute", true},
        {59, "S1 Env Level", "S1EnvLv", false},   {106, "S4 Key Scaling to Freq", "S4KSFrq", false},
        {108, "Mix S3/S4", "Mix 3/4", false},
    };
    for (const Case& c : cases)
    {
        ParameterProperties p;
        ASSERT_TRUE(plugin->parameterProperties(c.index, p));
        EXPECT_STREQ(p.label, c.label);
        EXPECT_STREQ(p.shortLabel, c.shortLabel);
        EXPECT_EQ((p.flags & vst24::kParameterIsSwitch) != 0, c.isSwitch) << c.index;
    }
    // The names stay what they were.
    EXPECT_EQ(plugin->parameterName(59), "S1Env Le");

    ParameterProperties p;
    // Out-of-range indices and a null properties pointer are all refused with 0.
    EXPECT_FALSE(plugin->parameterProperties(kParameters, p));
    EXPECT_FALSE(plugin->parameterProperties(-1, p));
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetParameterProperties, 0, 0, nullptr), 0);
}

TEST(OrvoModule, ValuesInTheBankChunkAreWhatTheHostReads)
{
    // The chunk stores the 109 values from offset 56; after a name shorter than ten characters the
    // name values are spaces, value 0, as getParameter reports them.
    auto plugin = orvo();
    int checked = 0;
    // Programs are sampled 0, 37, 74, ..., and the loop stops after four whose single name is
    // shorter than ten characters.
    for (int32_t program = 0; program < kPrograms && checked < 4; program += 37)
    {
        plugin->dispatch(PluginRequest::SetProgram, 0, program);
        // substr(5) drops the five-character location prefix, such as "IA-1 ".
        const std::string name = plugin->programName().substr(5);
        if (name.size() >= 10)
            continue;
        ++checked;
        const std::vector<uint8_t> chunk = plugin->getChunk(false);
        // The chunk must hold 109 four-byte values from offset 56, which is 56 + 436 = 492 bytes
        // before anything else.
        ASSERT_GT(chunk.size(), 56u + 4 * kParameters);
        for (int32_t i = 0; i < kParameters; ++i)
        {
            float stored = 0;
            // Each value is copied as a float in native byte order and must equal what
            // getParameter reports bit for bit.
            std::memcpy(&stored, chunk.data() + 56 + 4 * i, sizeof stored);
            EXPECT_EQ(stored, plugin->getParameter(i)) << "program " << program << ", parameter " << i;
        }
        // For a three-character name, for example, parameters 3..9 must read 0.
        for (size_t i = name.size(); i < 10; ++i)
            EXPECT_EQ(plugin->getParameter(static_cast<int32_t>(i)), 0.0f) << program;
    }
    EXPECT_EQ(checked, 4) << "programs with names shorter than ten characters";
}

TEST(OrvoModule, ParameterIndicesOutsideTheRegistryAreIgnored)
{
    auto plugin = orvo();
    std::vector<float> before;
    for (int32_t i = 0; i < kParameters; ++i)
        before.push_back(plugin->getParameter(i));
    // The indices include both negative extremes and values far past the registry.
    for (int32_t index : {-1, kParameters, 1000, INT32_MIN})
    {
        plugin->setParameter(index, 0.7f);
        EXPECT_EQ(plugin->getParameter(index), 0.0f) << index;
        EXPECT_EQ(plugin->parameterName(index), "") << index;
        EXPECT_EQ(plugin->parameterLabel(index), "") << index;
        EXPECT_EQ(plugin->parameterDisplay(index), "") << index;
    }
    for (int32_t i = 0; i < kParameters; ++i)
        EXPECT_EQ(plugin->getParameter(i), before[static_cast<size_t>(i)]) << i;
    // Ignored writes must not be reported to the host as automation.
    EXPECT_TRUE(plugin->record().automations.empty());
}

TEST(OrvoModule, ProgramNamesAreLocationAndSingleName)
{
    auto plugin = orvo();
    struct Case
    {
        int32_t index;
        const char* location;
    };
    // Each index is checked for the five-character location prefix its name starts with, followed
    // by a non-empty single name.
    for (const Case& c : {Case{0, "IA-1 "}, Case{7, "IA-8 "}, Case{32, "iA-1 "}, Case{64, "EA-1 "},
                          Case{100, "eA-5 "}, Case{767, "eD-8 "}})
    {
        bool found = false;
        const std::string name = plugin->programNameIndexed(c.index, &found);
        EXPECT_TRUE(found) << c.index;
        EXPECT_EQ(name.rfind(c.location, 0), 0u) << name;
        EXPECT_GT(name.size(), 5u) << name;
    }
    // found starts true, so reading false proves the call cleared it.
    bool found = true;
    plugin->programNameIndexed(kPrograms, &found);
    EXPECT_FALSE(found);
    plugin->programNameIndexed(-1, &found);
    EXPECT_FALSE(found);

    EXPECT_EQ(plugin->programName(), plugin->programNameIndexed(0));
    plugin->dispatch(PluginRequest::SetProgram, 0, 70);
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetProgram), 70);
    EXPECT_EQ(plugin->programName(), plugin->programNameIndexed(70));
    // Programs beyond the bank never reach the plug-in.
    plugin->dispatch(PluginRequest::SetProgram, 0, kPrograms);
    plugin->dispatch(PluginRequest::SetProgram, 0, -1);
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetProgram), 70);

    // Every name is requested once so that any text overrun among all 768 would be counted.
    for (int32_t i = 0; i < kPrograms; ++i)
        plugin->programNameIndexed(i);
    EXPECT_EQ(plugin->record().textOverruns, 0);
}

TEST(OrvoModule, MidiProgramNamesCarryBankAndSingleName)
{
    auto plugin = orvo();
    MidiProgramName record{};
    record.thisProgramIndex = 70;
    record.midiProgram = 6;
    // The answer is always the program count, for a valid index, one outside the bank, or a null
    // record.
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetMidiProgramName, 0, 0, &record), kPrograms);
    EXPECT_EQ(record.flags & vst24::kMidiProgramIsOmni, vst24::kMidiProgramIsOmni);
    EXPECT_EQ(record.midiBankMsb, -1);
    EXPECT_EQ(record.midiBankLsb, 1);
    EXPECT_EQ(record.midiProgram, 6); // left as the host passed it
    EXPECT_EQ(record.parentCategoryIndex, -1);
    const std::string programName = plugin->programNameIndexed(70);
    // The name field holds only the single name; the host's indexed name adds the "EA-7 "
    // location.
    EXPECT_EQ(programName, "EA-7 " + std::string(record.name));

    MidiProgramName outside{};
    outside.thisProgramIndex = kPrograms;
    // The record is filled with 'x' and then compared byte for byte, which proves an out-of-range
    // request leaves it untouched.
    std::memset(outside.name, 'x', sizeof outside.name);
    const MidiProgramName copy = outside;
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetMidiProgramName, 0, 0, &outside), kPrograms);
    EXPECT_EQ(std::memcmp(&outside, &copy, sizeof copy), 0);
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetMidiProgramName, 0, 0, nullptr), kPrograms);
}

TEST(OrvoModule, ProgramChunkIsOneSingleDumpThatRoundTrips)
{
    auto source = orvo();
    source->dispatch(PluginRequest::SetProgram, 0, 12);
    // The program chunk of program 12 is exactly one 97-byte dump, beginning with this header and
    // ending in F7.
    const std::vector<uint8_t> chunk = source->getChunk(true);
    ASSERT_EQ(chunk.size(), 97u);
    EXPECT_THAT(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 8),
                ElementsAre(0xF0, 0x40, 0x00, 0x20, 0x00, 0x03, 0x00, 0x00));
    EXPECT_EQ(chunk.back(), 0xF7);

    // Loaded into a fresh instance, the dump replaces the current single in place.
    auto target = orvo();
    const std::string name12 = source->programNameIndexed(12).substr(5);
    EXPECT_TRUE(target->setChunk(chunk, true));
    // Loading replaces the single at the current program 0 in place. The program number stays 0,
    // while the name and values become program 12's.
    EXPECT_EQ(target->dispatch(PluginRequest::GetProgram), 0);
    EXPECT_EQ(target->programName(), "IA-1 " + name12);
    for (int32_t i = 0; i < kParameters; ++i)
        EXPECT_FLOAT_EQ(target->getParameter(i), source->getParameter(i)) << i;

    // The same dump again changes nothing and tells the host nothing.
    target->record().clear();
    EXPECT_TRUE(target->setChunk(chunk, true));
    EXPECT_TRUE(target->record().automations.empty());
}

TEST(OrvoModule, BankChunkRestoresTheWholeStateIntoAFreshInstance)
{
    auto source = orvo();
    source->dispatch(PluginRequest::SetProgram, 0, 200);
    source->setParameter(10, 0.25f);
    source->setParameter(108, 0.75f);
    render(*source, 8192, {}); // let the parameter ramps reach the single
    const std::vector<uint8_t> chunk = source->getChunk(false);
    // The bank chunk must be longer than a single program dump.
    ASSERT_GT(chunk.size(), 97u);
    // The editor geometry record with the remembered rectangle 0, 0, 1024, 576 travels inside.
    const uint8_t geometry[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x04, 0, 0, 0x40, 0x02, 0, 0};
    EXPECT_NE(std::search(chunk.begin(), chunk.end(), std::begin(geometry), std::end(geometry)), chunk.end());

    auto target = orvo();
    EXPECT_TRUE(target->setChunk(chunk, false));
    EXPECT_EQ(target->dispatch(PluginRequest::GetProgram), 200);
    EXPECT_EQ(target->programName(), source->programName());
    EXPECT_FLOAT_EQ(target->getParameter(10), source->getParameter(10));
    // After the restore, the target produces a bank chunk identical byte for byte to the source's.
    EXPECT_EQ(target->getChunk(false), chunk);
}

TEST(OrvoModule, EditorGeometryRecordIsRestoredOnlyInItsOwnForm)
{
    // The record follows the 492 bytes of settings and values and its length field.
    constexpr size_t kRecord = 496;
    // Writes a 32-bit value little-endian; for example, 830 becomes 3E 03 00 00.
    const auto putInt32 = [](std::vector<uint8_t>& chunk, size_t at, int32_t value)
    {
        for (size_t i = 0; i < 4; ++i)
            chunk[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    };
    // The record is the 20 bytes starting at offset 496.
    const auto recordOf = [&](const std::vector<uint8_t>& chunk)
    { return std::vector<uint8_t>(chunk.begin() + kRecord, chunk.begin() + kRecord + 20); };
    const std::vector<uint8_t> saved = orvo()->getChunk(false);
    ASSERT_GT(saved.size(), kRecord + 20);
    const std::vector<uint8_t> initial = recordOf(saved);

    std::vector<uint8_t> resized = saved;
    // These four values form a new rectangle: 30, 40, 830, 490.
    putInt32(resized, kRecord + 4, 30);
    putInt32(resized, kRecord + 8, 40);
    putInt32(resized, kRecord + 12, 830);
    putInt32(resized, kRecord + 16, 490);
    std::vector<uint8_t> otherVersion = resized;
    // Only the version field changes, to 2, while the rectangle stays the new one.
    putInt32(otherVersion, kRecord, 2);
    std::vector<uint8_t> longer = resized;
    // The length field before the record says 24. Four zero bytes are inserted after the record so
    // the chunk carries that many bytes.
    putInt32(longer, kRecord - 4, 24);
    longer.insert(longer.begin() + kRecord + 20, 4, uint8_t{0});

    struct Case
    {
        const char* name;
        const std::vector<uint8_t>& chunk;
        std::vector<uint8_t> expected;
    };
    // Only the version 1, 20-byte form restores the new rectangle. The other two forms keep the
    // initial geometry, yet the chunk as a whole is still accepted.
    for (const Case& c : {Case{"version 1, 20 bytes", resized, recordOf(resized)},
                          Case{"version 2", otherVersion, initial}, Case{"24 bytes", longer, initial}})
    {
        SCOPED_TRACE(c.name);
        auto plugin = orvo();
        EXPECT_TRUE(plugin->setChunk(c.chunk, false)); // the engine state itself is sound
        EXPECT_EQ(recordOf(plugin->getChunk(false)), c.expected);
    }
}

TEST(OrvoModule, UnreadableOrEmptyChunksAreRefusedAndChangeNothing)
{
    auto plugin = orvo();
    plugin->dispatch(PluginRequest::SetProgram, 0, 3);
    const std::vector<uint8_t> bank = plugin->getChunk(false);
    const std::vector<uint8_t> program = plugin->getChunk(true);
    for (bool isProgram : {false, true})
    {
        // A real bank buffer is passed with sizes 0 and -5, so the refusals must come from the
        // size alone.
        void* data = bank.empty() ? nullptr : const_cast<uint8_t*>(bank.data());
        EXPECT_EQ(plugin->dispatch(PluginRequest::SetChunk, isProgram, 0, data), 0);
        EXPECT_FALSE(plugin->setChunk({}, isProgram));
        // Five arbitrary bytes form no readable chunk in either form.
        EXPECT_FALSE(plugin->setChunk({1, 2, 3, 4, 5}, isProgram));
        EXPECT_EQ(plugin->dispatch(PluginRequest::SetChunk, isProgram, -5, data), 0);
    }
    // After every refusal, the program and its single are exactly as they were.
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetProgram), 3);
    EXPECT_EQ(plugin->getChunk(true), program);
    // A chunk handed back in the very buffer the plug-in gave out is read intact.
    void* own = nullptr;
    const intptr_t size = plugin->dispatch(PluginRequest::GetChunk, 1, 0, &own);
    ASSERT_EQ(size, 97);
    // A successful load answers with the size it was given.
    EXPECT_EQ(plugin->dispatch(PluginRequest::SetChunk, 1, size, own), size);
}

TEST(OrvoModule, ProgramChangeInTheStreamIsReportedAsAutomationThenDisplayUpdate)
{
    auto plugin = orvo();
    // The bank select value 1 and program change 5 at frame 17 together select program 69, as the
    // GetProgram answer below shows.
    render(*plugin, 512, {midi(0, 0xB0, 32, 1), midi(17, 0xC0, 5, 0)});
    // Automation is reported from the block; the display update waits for a request from
    // outside the audio callbacks, and the block's several changes make one.
    EXPECT_FALSE(plugin->record().automations.empty());
    EXPECT_EQ(plugin->record().updateDisplayCount, 0);
    EXPECT_EQ(plugin->dispatch(PluginRequest::GetProgram), 69);
    // The first request from outside the audio callbacks brings exactly one display update; the
    // second GetProgram brings no further one.
    EXPECT_EQ(plugin->record().updateDisplayCount, 1);
    plugin->dispatch(PluginRequest::GetProgram);
    EXPECT_EQ(plugin->record().updateDisplayCount, 1);
    const vst24::HostRecord& record = plugin->record();
    ASSERT_FALSE(record.automations.empty());
    // The host's values now match what it was told.
    for (const vst24::AutomationRecord& change : record.automations)
        EXPECT_FLOAT_EQ(plugin->getParameter(change.index), change.value) << change.index;
    // Searching from the end with the opcodes 0 (automate) and 42 (update display), a smaller
    // distance from rbegin means a later request.
    const auto lastAutomation = std::find(record.requests.rbegin(), record.requests.rend(), 0);
    const auto lastUpdate = std::find(record.requests.rbegin(), record.requests.rend(), 42);
    ASSERT_NE(lastUpdate, record.requests.rend());
    EXPECT_LT(lastUpdate - record.requests.rbegin(), lastAutomation - record.requests.rbegin());

    // A host program change behaves the same.
    plugin->record().clear();
    // A host SetProgram must produce both automation and at least one display update.
    plugin->dispatch(PluginRequest::SetProgram, 0, 0);
    EXPECT_FALSE(plugin->record().automations.empty());
    EXPECT_GE(plugin->record().updateDisplayCount, 1);
}

TEST(OrvoModule, SysexRequestsAreAnsweredOnTheHostsMidiOutput)
{
    StdoutCapture capture;
    auto plugin = orvo();
    // Two requests arrive at frames 600 and 700: a single request for number 5, and a short
    // message answered by a seven-byte reply.
    render(*plugin, 1024, {sysex(600, singleRequest(5)), sysex(700, {0xF0, 0x40, 0x00, 0x60, 0xF7})});
    const std::vector<vst24::ReceivedEvent>& out = plugin->record().midiOut;
    ASSERT_EQ(out.size(), 2u);
    for (const vst24::ReceivedEvent& event : out)
    {
        EXPECT_EQ(event.type, static_cast<int32_t>(vst24::EventType::Sysex));
        EXPECT_EQ(event.byteSize, static_cast<int32_t>(sizeof(VstMidiSysexEvent)));
        // The answers are sent at frame 0, whatever frame the requests came at.
        EXPECT_EQ(event.deltaFrames, 0);
    }
    ASSERT_EQ(out[0].bytes.size(), 97u);
    EXPECT_THAT(std::vector<uint8_t>(out[0].bytes.begin(), out[0].bytes.begin() + 8),
                ElementsAre(0xF0, 0x40, 0x00, 0x20, 0x00, 0x03, 0x00, 0x05));
    EXPECT_THAT(out[1].bytes, ElementsAre(0xF0, 0x40, 0x00, 0x61, 0x00, 0x03, 0xF7));

    // The dump's single block is program 5's.
    plugin->dispatch(PluginRequest::SetProgram, 0, 5);
    const std::vector<uint8_t> chunk = plugin->getChunk(true);
    // The comparison starts at byte 8, so the header with the request number is excluded.
    EXPECT_TRUE(std::equal(chunk.begin() + 8, chunk.end(), out[0].bytes.begin() + 8));

    // Lines logged on the audio thread are written out by the time the instance is closed.
    plugin.reset();
    const std::vector<std::string> lines = capture.lines();
    EXPECT_TRUE(hasLine(lines, "MyVSTAudioEffect::processEvents", "Got Sysex! Length 9"));
    EXPECT_TRUE(hasLine(lines, "MyVSTAudioEffect::processEvents", "Got Sysex! Length 5"));
}

TEST(OrvoModule, SingleDumpInTheStreamIsStoredAndAcknowledged)
{
    auto plugin = orvo();
    render(*plugin, 512, {sysex(0, singleRequest(9))});
    ASSERT_EQ(plugin->record().midiOut.size(), 1u);
    std::vector<uint8_t> dump = plugin->record().midiOut[0].bytes;
    ASSERT_EQ(dump.size(), 97u);
    // Rename it "Stream Pad" and store it at IA-3.
    const char name[] = "Stream Pad";
    std::memcpy(dump.data() + 8, name, 10);
    // Location byte 2 is the program whose indexed name begins "IA-3".
    dump[7] = 2;
    // The checksum is recomputed over the 87 bytes after the header, starting from 0xA5 and kept
    // to seven bits, so the renamed dump matches its checksum again.
    unsigned sum = 0xA5;
    for (size_t i = 8; i < 8 + 87; ++i)
        sum += dump[i];
    dump[8 + 87] = static_cast<uint8_t>(sum % 128);
    plugin->record().clear();
    render(*plugin, 512, {sysex(100, dump)});
    ASSERT_EQ(plugin->record().midiOut.size(), 1u);
    // The stored dump is acknowledged with a seven-byte reply.
    EXPECT_THAT(plugin->record().midiOut[0].bytes, ElementsAre(0xF0, 0x40, 0x00, 0x40, 0x00, 0x03, 0xF7));
    EXPECT_EQ(plugin->programNameIndexed(2), "IA-3 Stream Pad");
    EXPECT_GE(plugin->record().updateDisplayCount, 1);
}

TEST(OrvoModule, UnknownEventTypesAreLoggedAndSkipped)
{
    auto plugin = orvo();
    VstEvent odd{};
    odd.type = 99;
    odd.byteSize = sizeof(VstEvent);
    // A SysEx event with no bytes at all, logged as length 0.
    VstMidiSysexEvent empty{};
    empty.type = static_cast<int32_t>(vst24::EventType::Sysex);
    empty.byteSize = sizeof(VstMidiSysexEvent);
    VstEvents block{};
    block.numEvents = 2;
    block.events[0] = &odd;
    block.events[1] = reinterpret_cast<VstEvent*>(&empty);
    StdoutCapture capture;
    const intptr_t answer = plugin->dispatch(PluginRequest::ProcessEvents, 0, 0, &block);
    // Even an empty event list is answered with 1.
    block.numEvents = 0;
    const intptr_t emptyAnswer = plugin->dispatch(PluginRequest::ProcessEvents, 0, 0, &block);
    // Rendering runs the audio callback, where the events' log lines are written.
    render(*plugin, 256, {});
    plugin.reset(); // lines logged on the audio thread are written out by the time it closes
    const std::vector<std::string> lines = capture.lines();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(emptyAnswer, 1);
    EXPECT_TRUE(hasLine(lines, "MyVSTAudioEffect::processEvents", "Unknown event type 99"));
    EXPECT_TRUE(hasLine(lines, "MyVSTAudioEffect::processEvents", "Got Sysex! Length 0"));
}

// A plain sine voice: one source of waveform 1 at the key's own pitch, no vibrato, no
// envelope shaping, set up through host parameters.
void makeSineVoice(vst24::HostedPlugin& plugin)
{
    const std::pair<int32_t, float> settings[] = {
        {10, 1.0f},           // volume 100
        {11, 0.0f},           // Poly 1
        {12, 0.0f},           // two sources
        {13, 0.0f},           // no amplitude modulation
        {15, 0.5f},           // pressure to frequency 0
        {16, 0.5f},           // vibrato depth 0
        {23, 0.5f},           // auto-bend depth 0
        {27, 0.0f},           // S1 on
        {28, 1.0f},           // S2 muted
        {31, 0.5f},           // S1 fine 0
        {35, 84.0f / 127.0f}, // S1 coarse: the key's own pitch
        {39, 0.0f},           // S1 waveform 1
        {43, 1.0f},           // S1 follows the key
        {47, 0.0f},           // S1 without vibrato and auto-bend
        {51, 0.0f},           // S1 ignores pressure
        {59, 1.0f},           // S1 envelope level
        {63, 0.0f},           // no delay
        {67, 0.0f},           // no attack
        {75, 1.0f},           // full sustain
        {107, 0.0f},          // mix fully towards S1
    };
    for (const auto& [index, value] : settings)
        plugin.setParameter(index, value);
}

struct PitchCase
{
    float rate;
    int32_t block;
    uint8_t key;
    double hertz;
};

void PrintTo(const PitchCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, block " << c.block << ", key " << int{c.key};
}

class OrvoPitch : public testing::TestWithParam<PitchCase>
{
};

TEST_P(OrvoPitch, RendersTheKeysPitchAtEveryRateAndBlockSize)
{
    const PitchCase c = GetParam();
    auto plugin = startedOrvo(c.rate, c.block);
    ASSERT_TRUE(plugin);
    makeSineVoice(*plugin);
    // For 44100 Hz this gives 8820 frames of settling and 17640 frames of tone.
    const int64_t settle = static_cast<int64_t>(c.rate * 0.2);
    const int64_t length = static_cast<int64_t>(c.rate * 0.4);
    std::vector<float> right;
    const std::vector<float> left =
        render(*plugin, settle + length, {midi(static_cast<int32_t>(settle), 0x90, c.key, 100)}, &right);
    // The first quarter of the tone is skipped; at 44100 Hz analysis starts at frame 8820 + 4410.
    const std::vector<float> tone(left.begin() + static_cast<ptrdiff_t>(settle + length / 4), left.end());
    const float peak = *std::max_element(tone.begin(), tone.end());
    EXPECT_GT(peak, 0.05f);
    // The tolerance is 0.2 % of the target, for example ±0.88 Hz at 440 Hz.
    EXPECT_NEAR(measureFrequency(tone, c.rate), c.hertz, c.hertz * 0.002);
    // Before the note, silence.
    for (int64_t i = 0; i < settle / 2; ++i)
        ASSERT_EQ(left[static_cast<size_t>(i)], 0.0f) << i;
}

// The cases cover a block of one frame, a block of 1000 that is not a power of two, and the
// engine's own rate of 49920.
INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, OrvoPitch,
                         testing::Values(PitchCase{44100, 512, 69, 440.0}, PitchCase{48000, 64, 69, 440.0},
                                         PitchCase{49920, 256, 57, 220.0}, PitchCase{96000, 1000, 81, 880.0},
                                         PitchCase{22050, 1, 69, 440.0}, PitchCase{44100, 4096, 45, 110.0}));

TEST(OrvoModule, NotesStartAtTheirFrameWithinTheBlock)
{
    // At the engine's own rate the core renders straight into the host's buffers, so the first
    // sound of a note lies exactly at its frame offset.
    auto plugin = startedOrvo(49920, 512);
    makeSineVoice(*plugin);
    // 20000 frames are rendered first so the parameter changes from makeSineVoice settle before
    // the note.
    render(*plugin, 20000, {});
    const std::vector<float> out = render(*plugin, 1024, {midi(700, 0x90, 64, 127)});
    const auto first = std::find_if(out.begin(), out.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(first, out.end());
    EXPECT_GE(first - out.begin(), 700);
    // The first non-zero sample may lie up to four frames after the note's offset of 700.
    EXPECT_LE(first - out.begin(), 704);
}

TEST(OrvoModule, SeveralInstancesOpenRenderAndCloseIndependently)
{
    std::vector<std::unique_ptr<vst24::HostedPlugin>> instances;
    for (int i = 0; i < 3; ++i)
        instances.push_back(startedOrvo(44100, 256));
    // Only instance 1 changes program; the others must stay at 0.
    instances[1]->dispatch(PluginRequest::SetProgram, 0, 40);
    for (auto& plugin : instances)
    {
        const std::vector<float> out =
            render(*plugin, 4410, {midi(0, 0x90, 60, 100), midi(3000, 0x80, 60, 0)});
        EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.0f);
    }
    EXPECT_EQ(instances[0]->dispatch(PluginRequest::GetProgram), 0);
    EXPECT_EQ(instances[1]->dispatch(PluginRequest::GetProgram), 40);
    // Clearing the vector closes all three instances.
    instances.clear();
}

TEST(OrvoModule, AControllerLearnedInTheBankChunkMovesItsParameterAtItsFrameAndIsNoAutomation)
{
    // Two instances at the engine's own rate (frames are engine samples) play the same note; the
    // chunk restored into one binds controller 20 to the volume, as the editor's learn does.
    auto plain = startedOrvo(49920);
    auto learned = startedOrvo(49920);
    const std::vector<uint8_t> original = learned->getChunk(false);
    // F0 7D "ORV", learned controllers, format 1, one pair (20, parameter 10), checksum, F7.
    const std::vector<uint8_t> record = {
        0xF0, 0x7D, 'O', 'R', 'V', 0x01, 0x01, 0x01, 20, 10, (0x01 + 0x01 + 0x01 + 20 + 10) & 0x7F, 0xF7};
    std::vector<uint8_t> chunk = original;
    chunk.insert(chunk.end(), record.begin(), record.end());
    ASSERT_TRUE(learned->setChunk(chunk, false));
    ASSERT_TRUE(plain->setChunk(original, false));
    // The appended controller record is kept and written back unchanged, while the plain
    // instance's chunk stays as it was.
    EXPECT_EQ(learned->getChunk(false), chunk); // kept, and written back as it came
    EXPECT_EQ(plain->getChunk(false), original);

    std::vector<float> before[2];
    for (int i = 0; i < 2; ++i)
        before[i] = render(i == 0 ? *plain : *learned, 6144, {midi(0, 0x90, 60, 100)});
    // Before the controller moves, both instances render identically.
    ASSERT_EQ(before[0], before[1]);
    learned->record().clear();
    const std::vector<float> reference = render(*plain, 1024, {});
    // Controller 20 with value 0 arrives at frame 300 in the learned instance only.
    const std::vector<float> out = render(*learned, 1024, {midi(300, 0xB0, 20, 0)});
    // The output matches the reference up to frame 299 and differs from frame 300 on, so the
    // parameter moves exactly at the event's frame.
    for (size_t i = 0; i < 300; ++i)
        ASSERT_EQ(out[i], reference[i]) << "frame " << i;
    EXPECT_NE(out[300], reference[300]);
    EXPECT_FLOAT_EQ(learned->getParameter(10), 0.0f); // volume 1 of 1..100
    EXPECT_TRUE(learned->record().automations.empty()) << "the host records the controller itself";
    // The moved volume now displays differently from the plain instance's volume.
    EXPECT_NE(learned->parameterDisplay(10), plain->parameterDisplay(10));
}
