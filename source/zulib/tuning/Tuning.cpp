/*
 * Creates and edits Tuning values. Pitches are fractional MIDI notes held to the tuning-dump range
 * and rounded to its 1/16384-semitone grid; the name is a fixed field of 16 printable ASCII
 * characters padded with spaces.
 */
#include "zulib/tuning/Tuning.h"

#include <algorithm>
#include <cmath>

namespace zulib
{

Tuning Tuning::equalTemperament()
{
    Tuning tuning;
    for (int key = 0; key < kKeyCount; ++key)
        tuning.pitches[key] = key;
    tuning.setName("12-TET");
    return tuning;
}

bool Tuning::isEqualTemperament() const
{
    // Exact comparison works because whole note numbers lie on the setPitch grid; an unmapped key,
    // at -1, never matches.
    for (int key = 0; key < kKeyCount; ++key)
        if (pitches[key] != static_cast<double>(key))
            return false;
    return true;
}

void Tuning::setPitch(int key, double pitch)
{
    if (key < 0 || key >= kKeyCount)
        return;
    if (!std::isfinite(pitch))
        pitch = pitch > 0 ? kHighestPitch : kLowestPitch;
    const double held = std::clamp(pitch, kLowestPitch, kHighestPitch);
    // For example, 60.00003 * 16384 is about 983040.49, which rounds to 983040, so the stored
    // pitch is exactly 60.
    pitches[key] = std::round(held * kSteps) / kSteps;
}

std::string Tuning::nameText() const
{
    std::string text(name.data(), name.size());
    // Removes both space padding and NUL bytes.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

void Tuning::setName(std::string_view text)
{
    for (size_t i = 0; i < kNameLength; ++i)
    {
        char c = i < text.size() ? text[i] : ' ';
        // The test works byte by byte, so each byte of a multi-byte UTF-8 character becomes its
        // own '?'.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '?';
        name[i] = c;
    }
}

} // namespace zulib
