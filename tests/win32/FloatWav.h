#pragma once
// Stereo 32-bit float WAV files, the form orvo-render writes with --format float: read to
// compare renders sample for sample, written so the Windows render can be listened to.

#include <string>
#include <vector>

namespace win32test
{

struct StereoFloat
{
    int sampleRate = 0;
    std::vector<float> left;
    std::vector<float> right;
};

// False when the file is missing or is not a stereo IEEE-float WAV.
bool readFloatWav(const std::string& path, StereoFloat& out);
bool writeFloatWav(const std::string& path, const StereoFloat& sound);

} // namespace win32test
