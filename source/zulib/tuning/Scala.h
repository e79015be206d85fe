#pragma once
// Scala tuning files: the scale (.scl: a description, a count, then each degree in cents or as a
// ratio, the last being the interval the scale repeats at) and the keyboard mapping (.kbm: which
// scale degree each MIDI key plays and which key sounds at which frequency). A malformed file is
// refused with a message that names the line and what is wrong with it; nothing is half read.

#include "zulib/tuning/Tuning.h"

#include <string>
#include <string_view>
#include <vector>

namespace zulib
{

struct ScalaScale
{
    std::string description;
    // Degrees 1..n in cents above the implicit 1/1, in file order (they need not ascend); the
    // last one is the repeat interval.
    std::vector<double> cents;
};

struct KeyboardMapping
{
    static constexpr int kUnmapped = -1;

    int size = 0; // 0: every key plays the next scale degree
    int firstKey = 0;
    int lastKey = 127;
    int middleKey = 60;           // the key that plays degree 0
    int referenceKey = 60;        // the key tuned to referencePitch
    double referencePitch = 60.0; // fractional note the reference key sounds at
    double referenceFrequency = 261.6255653005986;
    int octaveDegree = 0;     // the degree one mapping pattern spans; 0 takes the scale's repeat
    std::vector<int> degrees; // one per key of the pattern, kUnmapped for an 'x'

    // Linear, middle C on degree 0 and sounding at its usual pitch.
    static KeyboardMapping standard() { return {}; }
};

// Where reading stopped: the line (1-based; 0 for the file as a whole) and what is wrong.
struct ScalaError
{
    int line = 0;
    std::string message;
    // "line 4: ..." or the message alone.
    std::string text() const;
};

// The largest number of degrees a scale may have and of keys a mapping pattern may hold.
constexpr int kScalaMaxDegrees = 4096;

bool readScalaScale(std::string_view text, ScalaScale& out, ScalaError& error);
bool readKeyboardMapping(std::string_view text, KeyboardMapping& out, ScalaError& error);

// The file's bytes (at most 1 MiB); false with a message otherwise.
bool readScalaFile(const std::string& path, std::string& out, ScalaError& error);

// The 128 key pitches of a scale played through a mapping. The tuning's name is the scale's
// description (or fallbackName when that is empty). False when the mapping names a degree the
// scale cannot give a pitch to, such as an unmapped reference key.
bool buildTuning(const ScalaScale& scale, const KeyboardMapping& mapping, std::string_view fallbackName,
                 Tuning& out, ScalaError& error);

// A scale file (empty path: twelve-tone equal temperament) played through a keyboard-mapping
// file (empty path: the standard mapping) as a tuning. On a refusal, error names the file and
// the line; out is left alone.
bool loadScalaFiles(const std::string& scalePath, const std::string& mappingPath, Tuning& out,
                    std::string& description, std::string& error);

// The scale that twelve-tone equal temperament is made of.
ScalaScale equalTemperedScale();

} // namespace zulib
