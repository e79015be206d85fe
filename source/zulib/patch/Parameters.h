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
