#pragma once
// One factory program played through the module as a host plays it, and what a listener would
// check in it: loudness, onset, off-harmonic energy, spectrum, envelope, a held decay and the cut
// on a program change.

#include "platform/vst24/VstHost.h"

#include <array>
#include <string>
#include <vector>

namespace audit
{

constexpr double kRate = 49920.0; // the engine's own rate: no resampling between engine and host
constexpr std::array<int, 4> kNotes = {36, 60, 96, 108};

struct NoteFigures
{
    int note = 60;
    double lufs = 0;          // integrated, first 2 s of the held note
    double peakDb = 0;        // sample peak, dBFS
    double onsetRiseDb = 0;   // largest sample of the first millisecond against the note's peak
    double onsetStepDb = 0;   // worst click in the first second: top band against the tone after it
    double offHarmonicDb = 0; // energy between the harmonics against the energy on them
    double centroidHz = 0;
    std::vector<double> bands;    // third-octave levels of the sustained part, dB
    std::vector<double> envelope; // RMS per 50 ms over the first second, dB
};

struct ProgramFigures
{
    int index = 0;
    std::string name;
    std::array<NoteFigures, kNotes.size()> notes;
    double heldDropDb = 0;     // level 3.75..4 s into a held note 60 against its loudest 50 ms
    double heldSlopeDb = 0;    // how much that level still falls between 3..3.25 s and 3.75..4 s
    double cutStepDb = 0;      // the click when the next program is chosen under a sounding note
    std::vector<double> pitch; // note 60's pitch track over its first second, cents per 20 ms
    // A legato line: 64 joins the held 60 after half a second (a Solo program silences 60).
    double legatoFirstDb = 0;        // how far note 60 falls when 64 joins, dB
    std::vector<double> legatoPitch; // note 64's pitch track over its first half second
    std::vector<float> listen;       // note 60 for one second, for the bank's listening file
};

// Plays program `index` on a started instance of the module (at kRate), choosing the program
// afresh before every note so that each starts alone.
void auditProgram(vst24::HostedPlugin& plugin, int index, ProgramFigures& out);

} // namespace audit
