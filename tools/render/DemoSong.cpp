// The built-in demo, in D minor at 108 beats per minute: one chord progression
// (Dm7 Bbmaj7 | Gm7 A7) played by a different factory program every two bars: electric piano
// arpeggios on the sustain pedal, a string swell on the mod wheel, brass stabs, a slap bass line,
// a lead melody with pitch-bend scoops and wheel vibrato, a drum groove and a closing chord on
// piano and strings. Each program is selected with bank select (controller 32) and a program change, as a
// sequencer would.

#include "DemoSong.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace render
{
namespace
{

constexpr double kBeatsPerMinute = 108;
constexpr double kBeatsPerBar = 4;
constexpr int kChannelVolume = 100;

// Factory programs (working-bank index) of each section, from seven of the twelve banks.
constexpr int kTines = 68;         // EA-5 "Tines", ROM A1-01
constexpr int kTuttiWide = 137;    // EB-2 "Tutti Wide", ROM A1-02
constexpr int kBrassHard = 208;    // EC-1 "Brass Hard", ROM A1-03
constexpr int kSlap = 649;         // EB-2 "Slap", ROM J1-02
constexpr int kSawWide = 272;      // EC-1 "Saw Wide", ROM A1-04
constexpr int kDrumKit = 57;       // iD-2 "Drum Kit", Zu Int
constexpr int kPianoStrings = 384; // EA-1 "Pn+Str", ROM A2-00

// Drum Kit: notes below F#3 play the bass drum with a closed hat over it, from F#3 up the
// snare with a crash over it. Each hit is played on two keys an octave apart, a deep and a bright
// drum layered as a producer layers kicks and snares, so the groove stands as firm as the chords.
constexpr int kKick = 43;
constexpr int kSnare = 74;
constexpr int kLayer = 12;

struct Chord
{
    int root;                 // bass note
    std::array<int, 4> tones; // close voicing around middle C
};

// One bar holds two chords of two beats each.
constexpr std::array<Chord, 4> kProgression = {{
    {38, {50, 53, 57, 60}}, // Dm7
    {34, {50, 53, 57, 58}}, // Bbmaj7 (D F A Bb)
    {31, {50, 53, 55, 58}}, // Gm7 (D F G Bb)
    {33, {49, 52, 55, 57}}, // A7 (C# E G A)
}};

class Writer
{
public:
    Writer(Timeline& out, double sampleRate)
        : m_out(out), m_framesPerBeat(sampleRate * 60.0 / kBeatsPerMinute)
    {
    }

    void note(double beat, double length, int key, int velocity)
    {
        add(beat, 0x90, key, velocity);
        add(beat + length, 0x80, key, 64);
    }
    void controller(double beat, int number, int value) { add(beat, 0xB0, number, value); }
    // Selects a factory program. The factory programs are staged to one loudness, so every
    // section plays at the same channel volume; the playing (voicing, velocity) balances them.
    void program(double beat, int index)
    {
        controller(beat, 32, index / 64);
        add(beat, 0xC0, index % 64, 0);
        controller(beat, 7, kChannelVolume);
    }
    // value -1..+1 of the bend range
    void bend(double beat, double value)
    {
        const int raw = std::clamp(static_cast<int>(std::lround(8192 + value * 8191)), 0, 16383);
        add(beat, 0xE0, raw & 0x7F, raw >> 7);
    }
    // A straight line of controller (or bend) values from beat to beat + length.
    void controllerRamp(double beat, double length, int number, int from, int to)
    {
        const int steps = std::max(1, static_cast<int>(length * 16));
        for (int i = 0; i <= steps; ++i)
            controller(beat + length * i / steps, number, from + (to - from) * i / steps);
    }
    void bendRamp(double beat, double length, double from, double to)
    {
        const int steps = std::max(1, static_cast<int>(length * 32));
        for (int i = 0; i <= steps; ++i)
            bend(beat + length * i / steps, from + (to - from) * i / steps);
    }

private:
    void add(double beat, int status, int data1, int data2)
    {
        TimedEvent event;
        event.frame = std::llround(beat * m_framesPerBeat);
        event.status = static_cast<uint8_t>(status);
        event.data1 = static_cast<uint8_t>(data1);
        event.data2 = static_cast<uint8_t>(data2);
        m_out.push_back(event);
    }

    Timeline& m_out;
    double m_framesPerBeat;
};

double barStart(int bar)
{
    return bar * kBeatsPerBar;
}

// Bars 0-1: electric piano, bass note and an eighth-note arpeggio held by the sustain pedal.
void keys(Writer& w, double start)
{
    w.program(start, kTines);
    for (int c = 0; c < 4; ++c)
    {
        const double at = start + c * 2;
        const Chord& chord = kProgression[static_cast<size_t>(c)];
        w.controller(at, 64, 0);
        w.controller(at + 0.05, 64, 127);
        w.note(at, 1.9, chord.root + 12, 84);
        const std::array<int, 4> order = {0, 1, 2, 3};
        for (int i = 0; i < 4; ++i)
            w.note(at + 0.5 * i, 0.45, chord.tones[static_cast<size_t>(order[static_cast<size_t>(i)])] + 12,
                   70 + 8 * (i % 2 == 0));
    }
    w.controller(start + 7.8, 64, 0);
}

// Bars 2-3: strings, held chords with a melody on top, the mod wheel swelling the vibrato.
// The bass register is left to the section that follows.
void strings(Writer& w, double start)
{
    w.program(start, kTuttiWide);
    w.controllerRamp(start, 8, 1, 0, 96);
    // A tone the next chord keeps is held over, not bowed again.
    const auto holds = [](int c, int tone)
    {
        const auto& tones = kProgression[static_cast<size_t>(c)].tones;
        return c < 4 && std::find(tones.begin(), tones.end(), tone) != tones.end();
    };
    for (int c = 0; c < 4; ++c)
    {
        const Chord& chord = kProgression[static_cast<size_t>(c)];
        for (size_t t = 1; t < chord.tones.size(); ++t) // the three upper tones
        {
            const int tone = chord.tones[t];
            if (c > 0 && holds(c - 1, tone))
                continue;
            int last = c;
            while (last + 1 < 4 && holds(last + 1, tone))
                ++last;
            w.note(start + c * 2, 2.0 * (last - c + 1) + 0.05, tone + 12, 64);
        }
    }
    const std::array<std::array<double, 3>, 6> melody = {{
        {0, 2, 81},
        {2, 1.5, 77},
        {3.5, 0.5, 79},
        {4, 2, 74},
        {6, 1, 76},
        {7, 1, 73},
    }};
    for (const auto& [beat, length, key] : melody)
        w.note(start + beat, length, static_cast<int>(key), 80);
    w.controller(start + 8, 1, 0);
}

// Bars 4-5: brass stabs on a syncopated rhythm, accented on the off-beats, in three voices (the
// chord's upper tones).
void brass(Writer& w, double start)
{
    w.program(start, kBrassHard);
    const std::array<std::array<double, 3>, 4> rhythm = {
        {{0, 0.4, 88}, {0.75, 0.25, 72}, {1.5, 0.45, 100}, {3.5, 0.4, 92}}};
    for (int bar = 0; bar < 2; ++bar)
        for (int half = 0; half < 2; ++half)
        {
            const Chord& chord = kProgression[static_cast<size_t>(bar * 2 + half)];
            for (int hit = half * 2; hit < half * 2 + 2; ++hit)
            {
                const auto& [beat, length, velocity] = rhythm[static_cast<size_t>(hit)];
                for (size_t t = 1; t < chord.tones.size(); ++t)
                    w.note(start + bar * 4 + beat, length, chord.tones[t] + 12, static_cast<int>(velocity));
            }
        }
}

// Bars 6-7: slap bass, root-octave-fifth figures in sixteenths.
void bass(Writer& w, double start)
{
    w.program(start, kSlap);
    // offsets in sixteenths within two beats, interval above the root, length in sixteenths
    const std::array<std::array<int, 4>, 6> figure = {{
        {0, 0, 2, 112},
        {2, 12, 1, 96},
        {3, 0, 1, 80},
        {4, 7, 2, 100},
        {6, 10, 1, 92},
        {7, 12, 1, 104},
    }};
    for (int c = 0; c < 4; ++c)
    {
        const Chord& chord = kProgression[static_cast<size_t>(c)];
        for (const auto& [sixteenth, interval, length, velocity] : figure)
            w.note(start + c * 2 + sixteenth * 0.25, length * 0.25 - 0.05, chord.root + 12 + interval,
                   velocity);
    }
}

// Bars 8-9: a saw lead melody, scooping into the long notes with the bend wheel and adding
// vibrato with the mod wheel while they sound.
void lead(Writer& w, double start)
{
    w.program(start, kSawWide);
    w.controller(start, 1, 0);
    w.bend(start, 0);
    struct Note
    {
        double beat, length;
        int key;
        bool scoop;
    };
    const std::array<Note, 9> melody = {{
        {0, 1.5, 74, true}, // D5
        {1.5, 0.5, 72, false},
        {2, 0.5, 70, false},
        {2.5, 1.5, 69, false},
        {4, 0.75, 67, false},
        {4.75, 1.25, 70, true},
        {6, 0.5, 69, false},
        {6.5, 0.5, 67, false},
        {7, 1, 73, true}, // C#5 on the A7
    }};
    for (const Note& note : melody)
    {
        const double at = start + note.beat;
        if (note.scoop)
        {
            w.bend(at - 0.02, -0.17); // about two semitones below on the default range
            w.bendRamp(at, 0.3, -0.17, 0);
        }
        w.note(at, note.length - 0.03, note.key, 118);
    }
    w.controllerRamp(start + 0.5, 1.0, 1, 0, 100);
    w.controller(start + 1.5, 1, 0);
    w.controllerRamp(start + 2.8, 1.2, 1, 0, 90);
    w.controller(start + 4, 1, 0);
    w.controllerRamp(start + 7.3, 0.7, 1, 0, 110);
    // A final bend up a whole tone and back on the last note.
    w.bendRamp(start + 7.5, 0.25, 0, 0.17);
    w.bendRamp(start + 7.75, 0.2, 0.17, 0);
    w.controller(start + 8, 1, 0);
}

// Bars 10-11: a drum groove, kick and hat on the eighths with the off-beats lighter, snare on two
// and four with a pickup before four, and a fill.
void drums(Writer& w, double start)
{
    w.program(start, kDrumKit);
    const auto hit = [&](double beat, double length, int key, int velocity)
    {
        w.note(beat, length, key, velocity);
        w.note(beat, length, key - kLayer, velocity);
    };
    for (int bar = 0; bar < 2; ++bar)
    {
        const double at = start + bar * 4;
        const std::array<int, 8> kick = {124, 104, 0, 116, 124, 108, 0, 116};
        for (int i = 0; i < 8; ++i)
            if (kick[static_cast<size_t>(i)] > 0)
                hit(at + 0.5 * i, 0.25, kKick, kick[static_cast<size_t>(i)]);
        hit(at + 1, 0.25, kSnare + kLayer, 118);
        hit(at + 2.75, 0.2, kSnare + kLayer, 108);
        hit(at + 3, 0.25, kSnare + kLayer, 122);
    }
    for (int i = 0; i < 4; ++i) // fill on the last beat
        hit(start + 7 + 0.25 * i, 0.2, kSnare + kLayer + 2 * i, 96 + 8 * i);
}

// Bars 12-13: piano and strings close on D minor with the pedal down.
void ending(Writer& w, double start)
{
    w.program(start, kPianoStrings);
    w.controller(start, 64, 127);
    w.note(start, 6, 38, 92);
    const std::array<int, 4> chord = {57, 62, 65, 69};
    for (size_t i = 0; i < chord.size(); ++i)
        w.note(start + 0.08 * static_cast<double>(i), 6, chord[i], 64 + static_cast<int>(i) * 3);
    w.note(start + 2, 4, 74, 70);
    w.controller(start + 7.5, 64, 0);
}

double beatSeconds(double beat)
{
    return beat * 60.0 / kBeatsPerMinute;
}

} // namespace

std::vector<DemoSection> demoSections()
{
    const char* names[] = {"keys", "strings", "brass", "bass", "lead", "drums", "ending"};
    std::vector<DemoSection> sections;
    for (int i = 0; i < 7; ++i)
        sections.push_back({names[i], beatSeconds(barStart(2 * i)), beatSeconds(barStart(2 * i + 2))});
    return sections;
}

Timeline demoTimeline(double sampleRate)
{
    Timeline timeline;
    Writer w(timeline, sampleRate);
    keys(w, barStart(0));
    strings(w, barStart(2));
    brass(w, barStart(4));
    bass(w, barStart(6));
    lead(w, barStart(8));
    drums(w, barStart(10));
    ending(w, barStart(12));
    sortTimeline(timeline);
    return timeline;
}

} // namespace render
