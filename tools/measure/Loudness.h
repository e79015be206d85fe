#pragma once
// Loudness as a listener hears it: the K-weighted, gated measure of ITU-R BS.1770, for one or two
// channels at any sample rate.

#include <vector>

namespace measure
{

constexpr double kSilentLufs = -120.0; // what silence (or a signal under every gate) reads as

// Integrated loudness in LUFS of the channels given (each channel's power summed, as the standard
// does for left and right). Signals shorter than one 400 ms block are measured as one block.
double integratedLoudness(const std::vector<const std::vector<float>*>& channels, double sampleRate);

// The largest absolute sample value of the channels.
double samplePeak(const std::vector<const std::vector<float>*>& channels);

// Decibels of a linear ratio, -120 for nothing.
double decibels(double ratio);

} // namespace measure
