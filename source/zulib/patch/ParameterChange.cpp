// The instrument's parameter numbers: which field of a single a parameter-change message
// addresses, which values a received change may store, and the number of each registry index.

#include "zulib/patch/Sysex.h"

#include "base/log.h"

#include <type_traits>

namespace zulib
{

namespace
{

constexpr int kAnyValue = 255; // every value a message can carry (7 bits + bit 7 in subcommand 2)

struct ParameterNumberEntry
{
    uint8_t number;
    int firstIndex;  // registry index; per-source numbers cover firstIndex .. firstIndex + 3
    bool perSource;  // acts on sources[source]; common numbers ignore the source
    int maxAccepted; // highest value a received change may store
    bool sendable;   // the AM numbers are received but never sent
    uint8_t (*get)(const Single&, int source);
    void (*set)(Single&, int source, uint8_t value);
};

// Switch fields store value != 0; the others take the value as it is.
template <typename Field> Field storedAs(uint8_t value)
{
    if constexpr (std::is_same_v<Field, bool>)
        return value != 0;
    else
        return static_cast<Field>(value);
}

template <auto Field> uint8_t getCommon(const Single& single, int)
{
    return static_cast<uint8_t>(single.*Field);
}
template <auto Field> void setCommon(Single& single, int, uint8_t value)
{
    single.*Field = storedAs<std::remove_cvref_t<decltype(single.*Field)>>(value);
}
template <auto Field> uint8_t getSource(const Single& single, int source)
{
    return static_cast<uint8_t>(single.sources[source].*Field);
}
template <auto Field> void setSource(Single& single, int source, uint8_t value)
{
    single.sources[source].*Field =
        storedAs<std::remove_cvref_t<decltype(single.sources[source].*Field)>>(value);
}
template <int Character> uint8_t getNameChar(const Single& single, int)
{
    return static_cast<uint8_t>(nameCharacter(single, Character));
}
template <int Character> void setNameChar(Single& single, int, uint8_t value)
{
    single.name[Character] = static_cast<char>(value);
}
// "Sources 2/4" is a two-state int field: any non-zero value selects four sources.
uint8_t getSource2or4(const Single& single, int)
{
    return static_cast<uint8_t>(single.source2or4);
}
void setSource2or4(Single& single, int, uint8_t value)
{
    single.source2or4 = value != 0 ? 1 : 0;
}

template <int Character> constexpr ParameterNumberEntry nameEntry()
{
    return {static_cast<uint8_t>(4 + Character),
            Character,
            false,
            kAnyValue,
            true,
            getNameChar<Character>,
            setNameChar<Character>};
}
template <auto Field>
constexpr ParameterNumberEntry common(uint8_t number, int index, int maxAccepted = kAnyValue)
{
    return {number, index, false, maxAccepted, true, getCommon<Field>, setCommon<Field>};
}
template <auto Field>
constexpr ParameterNumberEntry perSource(uint8_t number, int index, int maxAccepted = kAnyValue)
{
    return {number, index, true, maxAccepted, true, getSource<Field>, setSource<Field>};
}

const ParameterNumberEntry kParameterNumbers[] = {
    common<&Single::volume>(3, 10),
    nameEntry<0>(),
    nameEntry<1>(),
    nameEntry<2>(),
    nameEntry<3>(),
    nameEntry<4>(),
    nameEntry<5>(),
    nameEntry<6>(),
    nameEntry<7>(),
    nameEntry<8>(),
    nameEntry<9>(),
    {14, 12, false, kAnyValue, true, getSource2or4, setSource2or4},
    common<&Single::vibratoDepth>(15, 16),
    common<&Single::lfoSpeed>(16, 19),
    common<&Single::lfoShape>(17, 20, 3),
    common<&Single::pressureToVibrato>(18, 17),
    common<&Single::vibWheelMode>(19, 22, 1),
    common<&Single::autoBendDepth>(20, 23),
    common<&Single::autoBendTime>(21, 24),
    common<&Single::velToDepth>(22, 25),
    common<&Single::autoBendKeyScaleToTime>(23, 26),
    common<&Single::pressureToFreq>(24, 15),
    common<&Single::pitchBendDepth>(25, 18),
    common<&Single::keyScaleCurve>(26, 21, 4),
    common<&Single::polyMode>(27, 11, 2),
    perSource<&SingleSource::coarse>(28, 35),
    perSource<&SingleSource::coarse>(29, 35), // a second number for the same field, received only
    perSource<&SingleSource::fine>(30, 31),
    perSource<&SingleSource::keyTrack>(31, 43),
    perSource<&SingleSource::vibABend>(32, 47),
    perSource<&SingleSource::pressureToFreq>(33, 51),
    perSource<&SingleSource::freqKeyScaleToFreq>(34, 103),
    perSource<&SingleSource::wave>(35, 39),
    {36, 13, false, 2, false, getCommon<&Single::ampModS1S2>, setCommon<&Single::ampModS1S2>},
    {37, 14, false, 2, false, getCommon<&Single::ampModS3S4>, setCommon<&Single::ampModS3S4>},
    perSource<&SingleSource::envLevel>(41, 59),
    perSource<&SingleSource::envDelay>(42, 63),
    perSource<&SingleSource::envAttack>(43, 67),
    perSource<&SingleSource::envDecay>(44, 71),
    perSource<&SingleSource::envSustain>(45, 75),
    perSource<&SingleSource::envRelease>(46, 79),
    perSource<&SingleSource::velCurve>(47, 55, 7),
    perSource<&SingleSource::levelModVel>(48, 83),
    perSource<&SingleSource::levelModPressure>(49, 87),
    perSource<&SingleSource::levelModKeyScale>(50, 91),
    perSource<&SingleSource::timeModVel>(51, 95),
    perSource<&SingleSource::timeModKeyScale>(52, 99),
};

const ParameterNumberEntry* findNumber(uint8_t number)
{
    for (const ParameterNumberEntry& entry : kParameterNumbers)
        if (entry.number == number)
            return &entry;
    return nullptr;
}

} // namespace

std::optional<uint8_t> parameterChangeNumber(int parameterIndex)
{
    // The first entry of a field wins, so Coarse is sent as 28, never as 29.
    for (const ParameterNumberEntry& entry : kParameterNumbers)
    {
        const int last = entry.firstIndex + (entry.perSource ? 3 : 0);
        if (parameterIndex >= entry.firstIndex && parameterIndex <= last)
            return entry.number;
    }
    return std::nullopt;
}

std::optional<uint8_t> getParameterChangeValue(const Single& single, uint8_t number, uint8_t source)
{
    const ParameterNumberEntry* entry = findNumber(number);
    if (!entry || !entry->sendable)
        return std::nullopt;
    if (entry->perSource && source > 3)
        return std::nullopt;
    return entry->get(single, entry->perSource ? source : 0);
}

bool applyParameterChange(Single& single, const ParameterChange& change)
{
    const ParameterNumberEntry* entry = findNumber(change.number);
    if (!entry)
    {
        LOG_LINE("Unknown parameter number " << int{change.number});
        return false;
    }
    if (change.value > entry->maxAccepted)
    {
        LOG_LINE("Invalid value " << int{change.value} << " for parameter number " << int{change.number}
                                  << ", valid is 0-" << entry->maxAccepted);
        return false;
    }
    // The reader only produces sources 0..3; a change built elsewhere must not address a fifth.
    if (entry->perSource && change.source > 3)
    {
        LOG_LINE("Invalid source " << int{change.source} << " for parameter number " << int{change.number});
        return false;
    }
    entry->set(single, entry->perSource ? change.source : 0, change.value);
    return true;
}

} // namespace zulib
