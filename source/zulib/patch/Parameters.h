#pragma once
// The 109 host-visible parameters: indices 0..106 are the fields of a single, 107 "Mix 1/2" and
// 108 "Mix 3/4" the engine's source-balance controls. Constant tables, built once.

#include "zulib/patch/Single.h"

#include <array>
#include <cstdint>
#include <string>

namespace zulib
{

constexpr int kParameterCount = 109;
constexpr int kSingleParameterCount = 107;

// The layout of the table. 0..9 are the name's characters. The source parameters follow in
// groups of four consecutive ids, one per source: id = kFirstSourceParameter + 4 x kind + source,
// the first kind being the mutes. The two mix controls close the table.
constexpr int kNameParameterCount = 10;
constexpr int kSourcesPerSingle = 4;
constexpr int kFirstSourceParameter = 27; // Param_SourceS1Mute
constexpr int kLastSourceParameter = 106; // Param_SourceS4FreqKeyScaleToFreq
constexpr int kMix12Parameter = 107;      // vertical balance, S1/S2 against S3/S4
constexpr int kMix34Parameter = 108;      // horizontal balance
// The S1 ids of the source kinds that more than one place picks out.
constexpr int kSourceMuteParameter = 27;
constexpr int kSourceCoarseParameter = 35;
constexpr int kSourceWaveParameter = 39;
constexpr int kSourceKeyTrackParameter = 43;
constexpr int kSourceVibABendParameter = 47;
constexpr int kSourcePressureToFreqParameter = 51;
constexpr int kSourceEnvDelayParameter = 63;
constexpr int kSourceEnvAttackParameter = 67;
constexpr int kSourceEnvDecayParameter = 71;
constexpr int kSourceEnvSustainParameter = 75;
constexpr int kSourceEnvReleaseParameter = 79;
constexpr int kAmpModS1S2Parameter = 13;
constexpr int kAmpModS3S4Parameter = 14;

constexpr bool isSourceParameter(int id)
{
    return id >= kFirstSourceParameter && id <= kLastSourceParameter;
}
// The source (0..3) a source parameter belongs to.
constexpr int sourceOfParameter(int id)
{
    return (id - kFirstSourceParameter) % kSourcesPerSingle;
}
// The id of the same kind as source parameter id, for another source.
constexpr int parameterForSource(int id, int source)
{
    return id - sourceOfParameter(id) + source;
}

enum ParameterUnit : int32_t
{
    Plain = 0,
    Decibel = 1,
    Switch = 4,
    Integer = 7,
    Character = 17,
};

struct ParameterDescription
{
    std::string group;
    std::string name;
    int32_t unit = Plain;
    float min = 0;
    float max = 0;
    float defaultValue = 0;
    float range = 0;
    float inverseRange = 0;

    // parameter value -> host value 0..1
    float normalize(float value) const { return (value - min) * inverseRange; }
    // host value 0..1 -> parameter value
    float denormalize(float normalized) const { return range * normalized + min; }
};

extern const std::array<const char*, kParameterCount> parameterIds;
extern const std::array<ParameterDescription, kParameterCount> parameterDescriptions;

// Rounds half away from zero, as every whole-number parameter value is rounded.
int roundParameterValue(float value);

// The host label of a unit ("dB" for Decibel, empty for the others).
const char* parameterUnitLabel(int32_t unit);

class ParameterConverter
{
public:
    // Writes a whole parameter value into the single's field. Indices 0..9 (name characters)
    // are accepted and change nothing. False with one log line above 106.
    static bool toSingle(Single& single, int index, int value);
    // Reads the field back as a parameter value. False with one log line above 106.
    static bool getValue(int& out, int index, const Single& single);
};

// The display text of a parameter value.
std::string parameterValueText(const ParameterDescription& description, float value, int index);

} // namespace zulib
