/*
 * Defines the ids, host descriptions and field access of the 109 parameters, and turns values into
 * display text. One constant table holds the seventeen common parameters and another the twenty
 * per-source kinds. Each entry carries a range, a default and a setter/getter pair generated from
 * a member pointer and an offset. buildDescriptions and accessOf both walk these tables with the
 * same index layout. ParameterConverter moves whole values between an index and a Single through
 * those accessors. parameterValueText rounds a float with roundParameterValue, then picks a list
 * entry, note, waveform or unit format.
 */
#include "zulib/patch/Parameters.h"

#include "base/log.h"
#include "zulib/waves/Waveforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace zulib
{

#define ORVO_NAME_ID(n) "Param_Name" n
#define ORVO_SOURCE_IDS(suffix)                                                                              \
    "Param_SourceS1" suffix, "Param_SourceS2" suffix, "Param_SourceS3" suffix, "Param_SourceS4" suffix

// One id per index, in the same order as the description table. Each source macro line expands to
// four ids, S1..S4, matching the groups of four that start at 27.
const std::array<const char*, kParameterCount> parameterIds = {
    ORVO_NAME_ID("01"),
    ORVO_NAME_ID("02"),
    ORVO_NAME_ID("03"),
    ORVO_NAME_ID("04"),
    ORVO_NAME_ID("05"),
    ORVO_NAME_ID("06"),
    ORVO_NAME_ID("07"),
    ORVO_NAME_ID("08"),
    ORVO_NAME_ID("09"),
    ORVO_NAME_ID("10"),
    "Param_Volume",
    "Param_PolyMode",
    "Param_Source2or4",
    "Param_AmpModS1S2",
    "Param_AmpModS3S4",
    "Param_PressureToFreq",
    "Param_VibratoDepth",
    "Param_PressureToVibrato",
    "Param_PitchBendDepth",
    "Param_LfoSpeed",
    "Param_LfoShape",
    "Param_KeyScaleCurve",
    "Param_VibWheelMode",
    "Param_AutoBendDepth",
    "Param_AutoBendTime",
    "Param_VelToDepth",
    "Param_AutoBendKeyScaleToTime",
    ORVO_SOURCE_IDS("Mute"),
    ORVO_SOURCE_IDS("Fine"),
    ORVO_SOURCE_IDS("Coarse"),
    ORVO_SOURCE_IDS("Wave"),
    ORVO_SOURCE_IDS("KeyTrack"),
    ORVO_SOURCE_IDS("VibABend"),
    ORVO_SOURCE_IDS("PressureToFreq"),
    ORVO_SOURCE_IDS("VelCurve"),
    ORVO_SOURCE_IDS("EnvLevel"),
    ORVO_SOURCE_IDS("EnvDelay"),
    ORVO_SOURCE_IDS("EnvAttack"),
    ORVO_SOURCE_IDS("EnvDecay"),
    ORVO_SOURCE_IDS("EnvSustain"),
    ORVO_SOURCE_IDS("EnvRelease"),
    ORVO_SOURCE_IDS("LevelModVel"),
    ORVO_SOURCE_IDS("LevelModPressure"),
    ORVO_SOURCE_IDS("LevelModKeyScale"),
    ORVO_SOURCE_IDS("TimeModVel"),
    ORVO_SOURCE_IDS("TimeModKeyScale"),
    ORVO_SOURCE_IDS("FreqKeyScaleToFreq"),
    "Param_SourceMix12",
    "Param_SourceMix34",
};

#undef ORVO_NAME_ID
#undef ORVO_SOURCE_IDS

namespace
{

constexpr int kFirstCommonIndex = 10;
constexpr int kFirstSourceIndex = 27;
constexpr int kSourceGroupCount = 20;

// Range and inverseRange are stored so normalize needs no division. Every call here passes a max
// above its min, so inverseRange is finite.
ParameterDescription describe(const char* group, const char* name, ParameterUnit unit, float min, float max,
                              float defaultValue)
{
    ParameterDescription d;
    d.group = group;
    d.name = name;
    d.unit = unit;
    d.min = min;
    d.max = max;
    d.defaultValue = defaultValue;
    d.range = max - min;
    d.inverseRange = 1.0f / d.range;
    return d;
}

// How a parameter value reaches its field: stored = value + offset (whole numbers; byte fields
// keep the low eight bits), switches store value != 0.
using Setter = void (*)(Single&, int source, int value);
using Getter = int (*)(const Single&, int source);

// Switch fields take any nonzero value as on; other fields take a plain cast.
template <typename Field> Field fromValue(int value)
{
    if constexpr (std::is_same_v<Field, bool>)
        return value != 0;
    else
        return static_cast<Field>(value);
}

// Field is a pointer to a Single member. The value is shifted by Offset before it is stored and
// shifted back when read: with Offset 50, Pressure to Freq -10 stores 40, and 40 reads back as
// -10.
template <auto Field, int Offset> void setCommon(Single& single, int, int value)
{
    single.*Field = fromValue<std::remove_cvref_t<decltype(single.*Field)>>(value + Offset);
}
template <auto Field, int Offset> int getCommon(const Single& single, int)
{
    return static_cast<int>(single.*Field) - Offset;
}
template <auto Field, int Offset> void setSource(Single& single, int source, int value)
{
    auto& field = single.sources[source].*Field;
    field = fromValue<std::remove_cvref_t<decltype(field)>>(value + Offset);
}
template <auto Field, int Offset> int getSource(const Single& single, int source)
{
    return static_cast<int>(single.sources[source].*Field) - Offset;
}
// Mute lives in Single::mute rather than in SingleSource, so it needs its own accessors instead of
// the source templates.
void setMute(Single& single, int source, int value)
{
    single.mute[source] = value != 0;
}
int getMute(const Single& single, int source)
{
    return single.mute[source] ? 1 : 0;
}

struct CommonParameter
{
    const char* group;
    const char* name;
    ParameterUnit unit;
    float min, max, defaultValue;
    Setter set;
    Getter get;
};

// Integer is the default unit; among the common entries only Volume passes another.
template <auto Field, int Offset = 0>
constexpr CommonParameter common(const char* group, const char* name, float min, float max,
                                 float defaultValue, ParameterUnit unit = Integer)
{
    return {group, name, unit, min, max, defaultValue, setCommon<Field, Offset>, getCommon<Field, Offset>};
}

// Indices 10..26, in index order.
const CommonParameter kCommonParameters[] = {
    common<&Single::volume, -1>("Common", "Volume", 1, 100, 100, Decibel),
    common<&Single::polyMode>("Common", "Poly Mode", 0, 2, 0),
    common<&Single::source2or4>("Common", "Sources 2/4", 0, 1, 1),
    common<&Single::ampModS1S2>("Common", "AM S1/S2", 0, 2, 0),
    common<&Single::ampModS3S4>("Common", "AM S3/S4", 0, 2, 0),
    common<&Single::pressureToFreq, 50>("Common", "Pressure to Freq", -50, 50, 0),
    common<&Single::vibratoDepth, 50>("Common", "Vibrato Depth", -50, 50, 0),
    common<&Single::pressureToVibrato, 50>("Common", "Pressure to Vibrato", -50, 50, 0),
    common<&Single::pitchBendDepth>("Common", "Pitch Bend Range", 0, 12, 0),
    common<&Single::lfoSpeed>("Lfo", "Speed", 0, 100, 0),
    common<&Single::lfoShape>("Lfo", "Shape", 0, 3, 0),
    common<&Single::keyScaleCurve>("Common", "KS Curve", 0, 4, 0),
    common<&Single::vibWheelMode>("Common", "Wheel Mode", 0, 1, 0),
    common<&Single::autoBendDepth, 50>("AB", "Depth", -50, 50, 0),
    common<&Single::autoBendTime>("AB", "Time", 0, 100, 0),
    common<&Single::velToDepth, 50>("AB", "Vel=>Depth", -50, 50, 0),
    common<&Single::autoBendKeyScaleToTime, 50>("AB", "KS=>Time", -50, 50, 0),
};
static_assert(std::size(kCommonParameters) == kFirstSourceIndex - kFirstCommonIndex);

struct SourceParameter
{
    const char* name;
    ParameterUnit unit;
    float min, max, defaultValue;
    Setter set;
    Getter get;
};

// Carries no group: buildDescriptions gives each of the four copies its source group.
template <auto Field, int Offset = 0>
constexpr SourceParameter source(const char* name, float min, float max, float defaultValue,
                                 ParameterUnit unit = Integer)
{
    return {name, unit, min, max, defaultValue, setSource<Field, Offset>, getSource<Field, Offset>};
}

// Twenty groups of four indices from 27 on, base + s for source s.
const SourceParameter kSourceParameters[] = {
    {"Mute", Switch, 0, 1, 0, setMute, getMute},
    source<&SingleSource::fine, 50>("Fine", -50, 50, 0),
    source<&SingleSource::coarse>("Coarse", 0, 127, 0),
    source<&SingleSource::wave>("Wave", 0, 255, 0),
    source<&SingleSource::keyTrack>("KeyTrack", 0, 1, 1, Switch),
    source<&SingleSource::vibABend>("Vib/ABend", 0, 1, 1, Switch),
    source<&SingleSource::pressureToFreq>("Pres>Freq", 0, 1, 1, Switch),
    source<&SingleSource::velCurve>("Vel Curve", 0, 7, 0),
    source<&SingleSource::envLevel>("Env Level", 0, 100, 100),
    source<&SingleSource::envDelay>("Env Delay", 0, 100, 0),
    source<&SingleSource::envAttack>("Env Attack", 0, 100, 0),
    source<&SingleSource::envDecay>("Env Decay", 0, 100, 0),
    source<&SingleSource::envSustain>("Env Sustain", 0, 100, 100),
    source<&SingleSource::envRelease>("Env Release", 0, 100, 0),
    source<&SingleSource::levelModVel, 50>("Vel>Level", -50, 50, 0),
    source<&SingleSource::levelModPressure, 50>("Press>Level", -50, 50, 0),
    source<&SingleSource::levelModKeyScale, 50>("KS>Level", -50, 50, 0),
    source<&SingleSource::timeModVel, 50>("Vel>Time", -50, 50, 0),
    source<&SingleSource::timeModKeyScale, 50>("TimeMod KS", -50, 50, 0),
    source<&SingleSource::freqKeyScaleToFreq, 50>("KS>Freq", -50, 50, 0),
};
static_assert(std::size(kSourceParameters) == kSourceGroupCount);
static_assert(kFirstSourceIndex + 4 * kSourceGroupCount == kSingleParameterCount);

// Fills every index in order. Name characters are Character values 32..127 with a space (32) as
// default, grouped under "Name" and numbered "01".."10".
std::array<ParameterDescription, kParameterCount> buildDescriptions()
{
    std::array<ParameterDescription, kParameterCount> table;
    static const char* const nameNumbers[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"};
    for (int i = 0; i < kFirstCommonIndex; ++i)
        table[i] = describe("Name", nameNumbers[i], Character, 32, 127, 32);
    for (int i = 0; i < kFirstSourceIndex - kFirstCommonIndex; ++i)
    {
        const CommonParameter& p = kCommonParameters[i];
        table[kFirstCommonIndex + i] = describe(p.group, p.name, p.unit, p.min, p.max, p.defaultValue);
    }
    static const char* const sourceGroups[] = {"S1", "S2", "S3", "S4"};
    for (int g = 0; g < kSourceGroupCount; ++g)
    {
        const SourceParameter& p = kSourceParameters[g];
        // All four sources share the kind's name, range and default; only the group differs.
        for (int s = 0; s < 4; ++s)
            table[kFirstSourceIndex + 4 * g + s] =
                describe(sourceGroups[s], p.name, p.unit, p.min, p.max, p.defaultValue);
    }
    // The mix controls have an empty group and a Plain range -1..1, so their text shows two
    // decimals.
    table[107] = describe("", "Mix 1/2", Plain, -1, 1, 0);
    table[108] = describe("", "Mix 3/4", Plain, -1, 1, 0);
    return table;
}

// The field accessors of an index 10..106.
struct Access
{
    Setter set;
    Getter get;
    int source;
};
// Valid only for 10..106, and both callers screen out names and out-of-range indices first. For
// example, index 64 gives (64 - 27) / 4 = 9, Env Delay, and 37 % 4 = 1, which is source S2.
Access accessOf(int index)
{
    if (index < kFirstSourceIndex)
    {
        const CommonParameter& p = kCommonParameters[index - kFirstCommonIndex];
        return {p.set, p.get, 0};
    }
    const SourceParameter& p = kSourceParameters[(index - kFirstSourceIndex) / 4];
    return {p.set, p.get, (index - kFirstSourceIndex) % 4};
}

// The 64-byte buffer limits any text to 63 characters; snprintf truncates anything longer.
std::string format(const char* pattern, auto... values)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, values...);
    return text;
}

template <size_t N> std::string listEntry(const char* const (&list)[N], int r)
{
    // A value outside the list (never from a host value within 0..1) shows its number.
    if (r < 0 || static_cast<size_t>(r) >= N)
        return format("%d", r);
    return list[r];
}

} // namespace

const std::array<ParameterDescription, kParameterCount> parameterDescriptions = buildDescriptions();

// NaN gives 0. Other values are clamped so that lround's result fits an int, then rounded half
// away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundParameterValue(float value)
{
    if (std::isnan(value))
        return 0;
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    return static_cast<int>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

const char* parameterUnitLabel(int32_t unit)
{
    return unit == Decibel ? "dB" : "";
}

// The value reaches the setter unchecked apart from its offset. Field ranges are enforced only
// when writeSingle clamps each field into its byte.
bool ParameterConverter::toSingle(Single& single, int index, int value)
{
    if (index < 0 || index >= kSingleParameterCount)
    {
        LOG_LINE("ERROR: Unknown parameter " << index << " with value " << value);
        return false;
    }
    if (index < kFirstCommonIndex)
        return true; // the name is edited as text, not through its characters
    const Access access = accessOf(index);
    access.set(single, access.source, value);
    return true;
}

// Uses the same index screen and accessors as toSingle, so a value written and read back through
// one index returns unchanged while it fits the field.
bool ParameterConverter::getValue(int& out, int index, const Single& single)
{
    if (index < 0 || index >= kSingleParameterCount)
    {
        LOG_LINE("ERROR: Unknown parameter " << index);
        return false;
    }
    if (index < kFirstCommonIndex)
    {
        // A name character is a value from 32 (space) on: after the name's end, and wherever the
        // character is none the name can show, the value is a space, as in the single's dump.
        const uint8_t code = nameCharacterCode(single, static_cast<size_t>(index));
        out = code < ' ' ? ' ' : code;
        return true;
    }
    const Access access = accessOf(index);
    out = access.get(single, access.source);
    return true;
}

std::string parameterValueText(const ParameterDescription& description, float value, int index)
{
    static const char* const polyModes[] = {"Poly 1", "Poly 2", "Solo"};
    static const char* const sourceCounts[] = {"2", "4"};
    static const char* const ampModS1S2[] = {"off", "S2>S1", "S1>S2"};
    static const char* const ampModS3S4[] = {"off", "S4>S3", "S3>S4"};
    static const char* const lfoShapes[] = {"Tri", "Saw", "Square", "Random"};
    static const char* const wheelModes[] = {"Depth", "Speed"};
    static const char* const noteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

    // Every choice below works on r, the rounded value; only Character and the default unit also
    // use the raw float.
    const int r = roundParameterValue(value);
    switch (index)
    {
    // List-valued parameters show names, chosen by index: poly mode, source count, the two AM
    // routings, LFO shape and wheel mode.
    case 11:
        return listEntry(polyModes, r);
    case 12:
        return listEntry(sourceCounts, r);
    case 13:
        return listEntry(ampModS1S2, r);
    case 14:
        return listEntry(ampModS3S4, r);
    case 20:
        return listEntry(lfoShapes, r);
    case 22:
        return listEntry(wheelModes, r);
    // The key scale curve (21) and the four velocity curves (55..58) are stored from 0 but shown
    // from 1: 0 shows "1".
    case 21:
    case 55:
    case 56:
    case 57:
    case 58:
        return format("%d", r + 1);
    case 35:
    case 36:
    case 37:
    case 38:
        // Notes outside the coarse range have no name here: show the number.
        if (r < 0 || r > 127)
            return format("%d", r);
        // The octave is r / 12 - 4, so 60 shows "C1" and 0 shows "C-4".
        return format("%s%d", noteNames[r % 12], r / 12 - 4);
    case 39:
    case 40:
    case 41:
    case 42:
    {
        // A number outside the known waveforms shows an empty string, as does a waveform without a
        // name.
        if (r < 0 || r >= kWaveformCount)
            return {};
        const char* name = waveformName(r);
        return name ? name : "";
    }
    default:
        break;
    }

    switch (description.unit)
    {
    case Decibel:
        return format("%d", r);
    case Integer:
        // Symmetric ranges get an explicit plus sign: on -50..50, r = 5 shows "+5" and r = 0 shows
        // "0".
        return format(description.min == -description.max && r >= 1 ? "+%d" : "%d", r);
    case Character:
    {
        // Rounds half up through floor(value + 0.5) and clamps to 0..255 before making one char,
        // so 65.4 shows "A".
        const float code = std::isnan(value) ? 0.0f : std::floor(value + 0.5f);
        return std::string(1, static_cast<char>(static_cast<int>(std::clamp(code, 0.0f, 255.0f))));
    }
    default:
        // Plain and Switch values land here: a mix of 0.25 shows "0.25" and a switch shows "0.00"
        // or "1.00".
        return format("%.2f", static_cast<double>(value));
    }
}

} // namespace zulib
