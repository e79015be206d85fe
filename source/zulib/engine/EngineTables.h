#pragma once
// The instrument's curves as constant tables, built once when the module loads. Every lookup
// below clamps its index to the table, because a single received by SysEx may hold values beyond
// the ranges the editor offers; the single itself keeps what it holds.

#include <algorithm>
#include <array>

namespace zulib::tables
{

// Output gain by the single's volume 0..99 (a stepped curve, not a smooth one).
extern const std::array<float, 100> volumeTable;
// Envelope times in seconds, by setting 0..100; the decay table also gives release times and the
// delay table the auto-bend time.
extern const std::array<float, 101> delayTimeTable;
extern const std::array<float, 101> attackTimeTable;
extern const std::array<float, 101> decayTimeTable;
// Linear levels 0..1, by setting 0..100.
extern const std::array<float, 101> sustainLevelTable;
extern const std::array<float, 101> levelTable;
// Level reduction by channel pressure 0..127, 0..1.
extern const std::array<float, 128> pressureCurve;
// Seconds per LFO cycle, by LFO speed 0..100.
extern const std::array<float, 101> lfoPeriodTable;
// Semitones, by the magnitude 0..50 of a signed depth.
extern const std::array<float, 51> depthTable;

constexpr int kVelocityCurveCount = 8;
constexpr int kKeyScaleCurveCount = 5;
constexpr int kLowestScaledKey = 36;
constexpr int kHighestScaledKey = 96;

template <size_t N> float lookup(const std::array<float, N>& table, int index)
{
    return table[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))];
}

// 0..1 by velocity 0..127, for curves 0..7.
float velocityCurve(int curve, int velocity);
// -1..+1 by key, for curves 0..4; keys are clamped to 36..96, curves 5..7 play curve 4.
float keyScale(int curve, int key);
// The curve a stored key-scaling setting plays: 0..4.
inline int keyScaleCurveIndex(int curve)
{
    return std::clamp(curve, 0, kKeyScaleCurveCount - 1);
}

// A stored signed field holds value + 50. Received singles carry at most a byte, so wider values
// are held to that range before any depth arithmetic, which then cannot overflow.
inline int signedValue(int stored)
{
    return std::clamp(stored, 0, 255) - 50;
}

// A signed depth (stored value - 50) as semitones: sign(depth) x depthTable[|depth|].
inline float signedDepth(int depth)
{
    const float magnitude = lookup(depthTable, depth < 0 ? -depth : depth);
    return depth < 0 ? -magnitude : magnitude;
}

} // namespace zulib::tables
