#pragma once
// A tuning: the pitch every MIDI key plays, as a fractional note on the MIDI scale (69 = 440 Hz,
// one unit per equal-tempered semitone), or no pitch at all for a key the tuning leaves unmapped.
// Pitches are kept at the resolution of the MIDI Tuning Standard (1/16384 semitone) and held to
// its range, so a tuning written as a tuning dump reads back exactly.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zulib
{

struct Tuning
{
    static constexpr int kKeyCount = 128;
    static constexpr size_t kNameLength = 16; // a tuning dump carries 16 ASCII characters
    static constexpr double kUnmapped = -1.0;
    static constexpr double kSteps = 16384.0; // steps per semitone
    static constexpr double kLowestPitch = 0.0;
    static constexpr double kHighestPitch = 127.0 + 16382.0 / kSteps; // the top code means "no change"

    std::array<double, kKeyCount> pitches{};
    std::array<char, kNameLength> name{}; // printable ASCII, padded with spaces

    // Twelve-tone equal temperament: every key plays its own note number.
    static Tuning equalTemperament();

    bool isMapped(int key) const { return key >= 0 && key < kKeyCount && pitches[key] >= 0.0; }
    bool isEqualTemperament() const;
    // Holds the pitch to the range and rounds it to the tuning resolution.
    void setPitch(int key, double pitch);
    void unmap(int key) { pitches[key] = kUnmapped; }
    // The name without its padding.
    std::string nameText() const;
    // Keeps the first 16 characters; anything not printable ASCII becomes '?'.
    void setName(std::string_view text);

    bool operator==(const Tuning&) const = default;
};

} // namespace zulib
