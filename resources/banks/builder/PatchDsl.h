#pragma once
// A readable form of a single for sound design. Values are written as a player reads them on the
// instrument: signed depths -50..+50, waveform numbers 1..256 as printed in the wave list,
// transposition in semitones against the played key. `toSingle` turns a patch into the stored
// record the codec encodes.

#include "zulib/patch/Single.h"

#include <array>
#include <string>

namespace banks
{

struct Src
{
    int wave = 1;        // waveform number 1..256
    int semis = 0;       // transposition against the key; with `fixed` the note heard (69 = A 440)
    bool fixed = false;  // no key tracking: every key plays the same pitch
    int fine = 0;        // -50..+50, +-1 semitone over the range
    bool vibrato = true; // vibrato and auto-bend act on this source
    bool pressurePitch = false;
    int velCurve = 0; // 0..7 (shown 1..8)
    int level = 85;
    int delay = 0;
    int attack = 0;
    int decay = 50;
    int sustain = 80;
    int release = 30;
    int velLevel = 20;
    int pressLevel = 0;
    int ksLevel = 0;
    int velTime = 0;
    int ksTime = 0;
    int ksFreq = 0;

    Src tr(int s) const { return with(&Src::semis, s); }
    Src at(int note) const
    {
        Src c = *this;
        c.fixed = true;
        c.semis = note;
        return c;
    }
    Src fn(int f) const { return with(&Src::fine, f); }
    Src lv(int l) const { return with(&Src::level, l); }
    Src dly(int d) const { return with(&Src::delay, d); }
    // Attack, decay, sustain, release.
    Src env(int a, int d, int s, int r) const
    {
        Src c = *this;
        c.attack = a;
        c.decay = d;
        c.sustain = s;
        c.release = r;
        return c;
    }
    Src vel(int depth, int curve = 0) const
    {
        Src c = *this;
        c.velLevel = depth;
        c.velCurve = curve;
        return c;
    }
    Src velT(int t) const { return with(&Src::velTime, t); }
    Src ks(int l) const { return with(&Src::ksLevel, l); }
    Src ksT(int t) const { return with(&Src::ksTime, t); }
    Src ksF(int f) const { return with(&Src::ksFreq, f); }
    Src pres(int l) const { return with(&Src::pressLevel, l); }
    Src presPitch() const
    {
        Src c = *this;
        c.pressurePitch = true;
        return c;
    }
    Src noVib() const
    {
        Src c = *this;
        c.vibrato = false;
        return c;
    }

private:
    template <typename T> Src with(T Src::*field, T value) const
    {
        Src c = *this;
        c.*field = value;
        return c;
    }
};

inline Src S(int wave)
{
    Src s;
    s.wave = wave;
    return s;
}

struct Patch
{
    std::string name;
    int volume = 60; // stored 0..99 (shown 1..100)
    int mode = 0;    // 0 Poly 1, 1 Poly 2, 2 Solo
    bool four = false;
    int am12 = 0; // 0 off, 1 S2>S1, 2 S1>S2
    int am34 = 0;
    std::array<bool, 4> mute{};
    int pressFreq = 0;
    int vibDepth = 0;
    int pressVib = 0;
    int bendRange = 2;
    int lfoSpeed = 24;
    int lfoShape = 0; // 0 Tri, 1 Saw, 2 Square, 3 Random
    int ksCurve = 0;  // 0..4 (shown 1..5)
    int wheelSpeed = 0;
    int abDepth = 0;
    int abTime = 0;
    int abVel = 0;
    int abKsTime = 0;
    std::array<Src, 4> src{};

    Patch poly2() const { return set(&Patch::mode, 1); }
    Patch solo() const { return set(&Patch::mode, 2); }
    Patch vol(int v) const { return set(&Patch::volume, v); }
    Patch am(int pair12, int pair34 = 0) const
    {
        Patch c = *this;
        c.am12 = pair12;
        c.am34 = pair34;
        return c;
    }
    Patch mute1(int source) const
    {
        Patch c = *this;
        c.mute[source] = true;
        return c;
    }
    // Vibrato depth, LFO speed and shape.
    Patch vib(int depth, int speed = 24, int shape = 0) const
    {
        Patch c = *this;
        c.vibDepth = depth;
        c.lfoSpeed = speed;
        c.lfoShape = shape;
        return c;
    }
    Patch pvib(int depth) const { return set(&Patch::pressVib, depth); }
    Patch pfreq(int depth) const { return set(&Patch::pressFreq, depth); }
    Patch bend(int range) const { return set(&Patch::bendRange, range); }
    Patch curve(int c) const { return set(&Patch::ksCurve, c); }
    Patch wheelToSpeed() const { return set(&Patch::wheelSpeed, 1); }
    // Auto-bend: start offset, glide time, velocity to depth, key scaling to time.
    Patch ab(int depth, int time, int velDepth = 0, int ksTime = 0) const
    {
        Patch c = *this;
        c.abDepth = depth;
        c.abTime = time;
        c.abVel = velDepth;
        c.abKsTime = ksTime;
        return c;
    }
    // A glide of depth 0 only delays the vibrato: it fades in over two glide times.
    Patch vibDelay(int time) const { return ab(0, time); }

private:
    Patch set(int Patch::*field, int value) const
    {
        Patch c = *this;
        c.*field = value;
        return c;
    }
};

inline Patch P(const std::string& name, int volume, const Src& a, const Src& b)
{
    Patch p;
    p.name = name;
    p.volume = volume;
    // S3 and S4 rest while the patch uses two sources; switched on, they double S1 and S2 a
    // little detuned and softer, so the four-source setting sounds as a chorus of the same patch.
    p.src = {a, b, a.fn(a.fine + 7).lv(a.level - 6), b.fn(b.fine - 7).lv(b.level - 6)};
    return p;
}

inline Patch P(const std::string& name, int volume, const Src& a, const Src& b, const Src& c, const Src& d)
{
    Patch p;
    p.name = name;
    p.volume = volume;
    p.four = true;
    p.src = {a, b, c, d};
    return p;
}

// The stored record of a patch (offsets applied, values clamped to their fields).
zulib::Single toSingle(const Patch& patch);

} // namespace banks
