#pragma once
// The VST 2.4 binary interface as both sides see it: the effect record, the callback signatures,
// the request numbers, the event records and the small records passed through the dispatcher.
// Layouts follow the platform's natural alignment; the asserts below pin them on x86-64 and on
// 32-bit Windows, where every callback uses the cdecl convention.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define VST24_CALLBACK __cdecl
#else
#define VST24_CALLBACK
#endif

struct AEffect;

using VstHostCallback = intptr_t(VST24_CALLBACK*)(AEffect* effect, int32_t opcode, int32_t index,
                                                  intptr_t value, void* ptr, float opt);
using VstDispatcherProc = VstHostCallback;
using VstProcessProc = void(VST24_CALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                             int32_t frames);
using VstProcessDoubleProc = void(VST24_CALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                   int32_t frames);
using VstSetParameterProc = void(VST24_CALLBACK*)(AEffect* effect, int32_t index, float value);
using VstGetParameterProc = float(VST24_CALLBACK*)(AEffect* effect, int32_t index);
using VstEntryProc = AEffect*(VST24_CALLBACK*)(VstHostCallback host);

namespace vst24
{

// Four characters packed with the first one in the most significant byte.
constexpr int32_t fourCharacters(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

constexpr int32_t kEffectMagic = fourCharacters('V', 's', 't', 'P');
constexpr int32_t kVstVersion = 2400;

// Bits of AEffect::flags.
namespace EffectFlags
{
constexpr int32_t HasEditor = 1 << 0;
constexpr int32_t CanReplacing = 1 << 4;
constexpr int32_t ProgramChunks = 1 << 5;
constexpr int32_t IsSynth = 1 << 8;
constexpr int32_t NoSoundInStop = 1 << 9;
constexpr int32_t CanDoubleReplacing = 1 << 12;
} // namespace EffectFlags

// Requests of the host to the plug-in (the dispatcher's opcode).
enum class PluginRequest : int32_t
{
    Open = 0,
    Close = 1,
    SetProgram = 2,
    GetProgram = 3,
    SetProgramName = 4,
    GetProgramName = 5,
    GetParamLabel = 6,
    GetParamDisplay = 7,
    GetParamName = 8,
    SetSampleRate = 10,
    SetBlockSize = 11,
    MainsChanged = 12,
    EditGetRect = 13,
    EditOpen = 14,
    EditClose = 15,
    EditIdle = 19,
    GetChunk = 23,
    SetChunk = 24,
    ProcessEvents = 25,
    CanBeAutomated = 26,
    String2Parameter = 27,
    GetProgramNameIndexed = 29,
    GetInputProperties = 33,
    GetOutputProperties = 34,
    GetPlugCategory = 35,
    SetBypass = 44,
    GetEffectName = 45,
    GetVendorString = 47,
    GetProductString = 48,
    GetVendorVersion = 49,
    VendorSpecific = 50,
    CanDo = 51,
    GetTailSize = 52,
    GetParameterProperties = 56,
    GetVstVersion = 58,
    EditKeyDown = 59,
    EditKeyUp = 60,
    SetEditKnobMode = 61,
    GetMidiProgramName = 62,
    GetCurrentMidiProgram = 63,
    GetMidiProgramCategory = 64,
    HasMidiProgramsChanged = 65,
    GetMidiKeyName = 66,
    BeginSetProgram = 67,
    EndSetProgram = 68,
    GetSpeakerArrangement = 69,
    StartProcess = 71,
    StopProcess = 72,
    BeginLoadBank = 75,
    BeginLoadProgram = 76,
    SetProcessPrecision = 77,
    GetNumMidiInputChannels = 78,
    GetNumMidiOutputChannels = 79,
};

// Requests of the plug-in to the host (the host callback's opcode).
enum class HostRequest : int32_t
{
    Automate = 0,
    Version = 1,
    CurrentId = 2,
    Idle = 3,
    WantMidi = 6,
    GetTime = 7,
    ProcessEvents = 8,
    IoChanged = 13,
    SizeWindow = 15,
    GetSampleRate = 16,
    GetBlockSize = 17,
    GetCurrentProcessLevel = 23,
    GetAutomationState = 24,
    GetVendorString = 32,
    GetProductString = 33,
    GetVendorVersion = 34,
    CanDo = 37,
    GetLanguage = 38,
    GetDirectory = 41,
    UpdateDisplay = 42,
    BeginEdit = 43,
    EndEdit = 44,
};

enum class PlugCategory : int32_t
{
    Unknown = 0,
    Effect = 1,
    Synth = 2,
};

// Text limits of the interface: characters, without the terminating zero.
constexpr size_t kMaxProgramNameLength = 24;
constexpr size_t kMaxParameterTextLength = 8;
constexpr size_t kMaxEffectNameLength = 32;
constexpr size_t kMaxVendorStringLength = 64;
constexpr size_t kMaxProductStringLength = 64;
constexpr size_t kMaxMidiNameLength = 63;
constexpr size_t kMaxLabelLength = 63;
constexpr size_t kMaxShortLabelLength = 7;

enum class EventType : int32_t
{
    Midi = 1,
    Sysex = 6,
};

// Flags of ParameterProperties.
constexpr int32_t kParameterIsSwitch = 1 << 0;
constexpr int32_t kParameterUsesIntegerMinMax = 1 << 1;
constexpr int32_t kParameterUsesFloatStep = 1 << 2;
constexpr int32_t kParameterUsesIntStep = 1 << 3;
constexpr int32_t kParameterSupportsDisplayIndex = 1 << 4;
constexpr int32_t kParameterSupportsDisplayCategory = 1 << 5;
constexpr int32_t kParameterCanRamp = 1 << 6;

constexpr int32_t kMidiEventIsRealtime = 1 << 0;
constexpr int32_t kMidiProgramIsOmni = 1 << 0;

// Answers of the plug-in's canDo.
constexpr intptr_t kCanDoYes = 1;
constexpr intptr_t kCanDoNo = -1;
constexpr intptr_t kCanDoUnknown = 0;

} // namespace vst24

struct AEffect
{
    int32_t magic;
    VstDispatcherProc dispatcher;
    VstProcessProc process; // deprecated accumulating process
    VstSetParameterProc setParameter;
    VstGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t reserved1;
    intptr_t reserved2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object; // the plug-in's own object
    void* user;   // free for the host
    int32_t uniqueID;
    int32_t version;
    VstProcessProc processReplacing;
    VstProcessDoubleProc processDoubleReplacing;
    char future[56];
};

struct VstEvent
{
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

struct VstMidiEvent
{
    int32_t type; // EventType::Midi
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent
{
    int32_t type; // EventType::Sysex
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    intptr_t resvd1;
    char* sysexDump;
    intptr_t resvd2;
};

// The list header is followed by numEvents pointers; the declared two are the interface's minimum.
struct VstEvents
{
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

// Bytes a VstEvents block with `count` event pointers occupies.
constexpr size_t vstEventsSize(size_t count)
{
    return offsetof(VstEvents, events) + (count > 2 ? count : 2) * sizeof(VstEvent*);
}

struct ERect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

struct MidiProgramName
{
    int32_t thisProgramIndex;
    char name[64];
    char midiProgram;
    char midiBankMsb;
    char midiBankLsb;
    char reserved;
    int32_t parentCategoryIndex;
    int32_t flags; // bit 0: omni
};

struct PatchChunkInfo
{
    int32_t version;
    int32_t pluginUniqueID;
    int32_t pluginVersion;
    int32_t numElements;
    char future[48];
};

struct PinProperties
{
    char label[64];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

// What a host may show and how it may step one parameter. Texts are zero-terminated within their
// arrays; the flags say which fields hold something.
struct ParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[8];
    int16_t displayIndex;
    int16_t category; // from 1
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[24];
    char future[16];
};

static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32 && offsetof(VstMidiEvent, midiData) == 24);
static_assert(sizeof(ERect) == 8);
static_assert(sizeof(MidiProgramName) == 80);
static_assert(sizeof(PatchChunkInfo) == 64);
static_assert(sizeof(PinProperties) == 128);
static_assert(sizeof(ParameterProperties) == 152 && offsetof(ParameterProperties, shortLabel) == 96);
#if defined(__x86_64__) || defined(_M_X64)
// Hosts built elsewhere read these fields at these offsets.
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8 && offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56 && offsetof(AEffect, reserved1) == 64);
static_assert(offsetof(AEffect, initialDelay) == 80 && offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96 && offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120 && offsetof(AEffect, future) == 136);
static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16 && offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(offsetof(VstEvents, events) == 16);
#elif defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(VstMidiSysexEvent) == 32);
static_assert(offsetof(VstEvents, events) == 8);
#endif
