// The eleven ROM cards. Every card has a theme; its singles are designed archetypes (a recipe
// of the sound family plus the waveforms that give it its colour) crossed with variation rules
// that change articulation, layering or modulation. A variation always changes the sound and
// names it: the single's name is the archetype's stem and the variation's tag.

#include "Banks.h"
#include "Voicing.h"

#include <algorithm>
#include <functional>
#include <string>

namespace banks
{

namespace
{

// ---------------------------------------------------------------------------------------------
// Recipes: the envelope, modulation and voice-mode habits of a sound family.

Patch struck(const std::string& n, int w1, int w2, int w2semis = 0)
{
    return P(n, 60, S(w1).lv(88).env(0, 62, 0, 26).vel(32, 1),
             S(w2).tr(w2semis).lv(82).env(0, 54, 0, 24).vel(38, 2))
        .poly2();
}

Patch electric(const std::string& n, int w1, int w2, int w2semis = 0)
{
    return P(n, 60, S(w1).lv(88).env(0, 64, 10, 32).vel(32, 1),
             S(w2).tr(w2semis).fn(4).lv(80).env(0, 56, 6, 30).vel(36, 2))
        .poly2()
        .vib(4, 28);
}

Patch organ(const std::string& n, int w1, int w2, int w2semis = 0)
{
    return P(n, 60, S(w1).lv(88).env(0, 50, 100, 10).vel(0),
             S(w2).tr(w2semis).fn(3).lv(84).env(0, 50, 100, 10).vel(0))
        .vib(6, 32);
}

Patch bowed(const std::string& n, int w1, int w2, int w2semis = 0)
{
    return P(n, 58, S(w1).fn(-5).lv(86).env(36, 50, 100, 48).vel(16, 1),
             S(w2).tr(w2semis).fn(5).lv(84).env(38, 50, 100, 50).vel(16, 1))
        .vib(6, 22)
        .vibDelay(40);
}

Patch pad(const std::string& n, int w1, int w2, int w2semis = 0)
{
    return P(n, 56, S(w1).fn(-7).lv(86).env(48, 50, 100, 56).vel(10),
             S(w2).tr(w2semis).fn(7).lv(84).env(50, 50, 100, 58).vel(10))
        .vib(4, 16);
}

Patch brass(const std::string& n, int w1, int w2, int w2semis = 0)
{
    return P(n, 60, S(w1).lv(90).env(22, 52, 86, 28).vel(30).velT(-16),
             S(w2).tr(w2semis).fn(5).lv(86).env(24, 52, 86, 28).vel(30).velT(-16))
        .ab(-12, 14, 20)
        .vib(5, 26);
}

Patch wind(const std::string& n, int w1, int w2, int w2semis = 0)
{
    // S2 a little sharp: at one pitch the two would add or cancel by their random start phases.
    return P(n, 64, S(w1).lv(90).env(16, 50, 96, 24).vel(26, 1),
             S(w2).tr(w2semis).fn(4).lv(78).env(18, 50, 90, 24).vel(30, 1))
        .solo()
        .vib(8, 24)
        .vibDelay(42)
        .pvib(16);
}

Patch bass(const std::string& n, int w1, int w2, int w2semis = 0)
{
    return P(n, 68, S(w1).tr(-12).lv(90).env(0, 54, 20, 12).vel(30, 1),
             S(w2).tr(w2semis - 12).fn(3).lv(82).env(0, 44, 0, 12).vel(36, 2))
        .solo();
}

Patch lead(const std::string& n, int w1, int w2, int w2semis = 0)
{
    return P(n, 60, S(w1).fn(-6).lv(88).env(0, 50, 90, 20).vel(20),
             S(w2).tr(w2semis).fn(6).lv(86).env(0, 50, 90, 20).vel(20))
        .solo()
        .vib(7, 28)
        .vibDelay(34)
        .pvib(18)
        .bend(12);
}

Patch mallet(const std::string& n, int w1, int w2, int w2semis = 12)
{
    return P(n, 64, S(w1).lv(90).env(0, 52, 0, 32).vel(30, 1),
             S(w2).tr(w2semis).lv(76).env(0, 40, 0, 26).vel(38, 2))
        .poly2();
}

Patch pluck(const std::string& n, int w1, int w2, int w2semis = 0)
{
    return P(n, 64, S(w1).lv(88).env(0, 48, 0, 20).vel(30, 1),
             S(w2).tr(w2semis).lv(86).env(0, 56, 0, 22).vel(30, 1))
        .poly2();
}

Patch voice(const std::string& n, int w1, int w2, int w2semis = 0)
{
    return P(n, 58, S(w1).lv(88).env(34, 50, 100, 44).vel(18, 1),
             S(w2).tr(w2semis).fn(5).lv(82).env(36, 50, 100, 46).vel(12))
        .vib(8, 24)
        .vibDelay(44);
}

// A wind whose S2 is breath noise: kept well under the tone and out of the vibrato.
Patch breathy(Patch p)
{
    for (size_t i : {1u, 3u})
    {
        p.src[i].level = 46 - (i == 3 ? 4 : 0);
        p.src[i].vibrato = false;
        p.src[i].sustain = 30;
        p.src[i].decay = 40;
    }
    return p;
}

// A drum or percussion hit at a fixed pitch; S2 adds a second sample or a tone under it.
Patch hit(const std::string& n, int w1, int note1, int w2, int note2, int decay = 40)
{
    return P(n, 68, S(w1).at(note1).lv(94).env(0, decay, 0, 18).vel(40, 1),
             S(w2).at(note2).lv(80).env(0, decay - 8, 0, 14).vel(44, 2))
        .poly2();
}

// A snare: the drum sample and its wires, the White Noise one-shot. That one-shot shares its
// samples with the White Noise Loop, so its region ends on full noise: the wires sit low enough
// (note 64, a third of a second of region) and fall fast enough (to the envelope's floor in 0.22 s)
// that they are gone before the region ends, even seven semitones up.
Patch snare(const std::string& n, int w1, int note1)
{
    Patch p = hit(n, w1, note1, 234, 64, 36);
    p.src[1].decay = p.src[3].decay = 26;
    return p;
}

// A tight snare: a short shell and a rim click. Its region fades the shell out early and, in eight
// bits, ends in single steps; the envelope must have taken the shell down by then, so that even
// seven semitones up, where the region runs out in 40 ms, the hit does not end on a grain.
Patch tight(const std::string& n, int w1, int note1, int w2, int note2)
{
    Patch p = hit(n, w1, note1, w2, note2, 34);
    p.src[0].decay = p.src[2].decay = 18;
    return p;
}

// A sampled loop or noise held as a texture.
Patch texture(const std::string& n, int w1, int w2, int w2semis, int speed, int shape)
{
    return P(n, 54, S(w1).lv(86).env(44, 50, 100, 58).vel(10),
             S(w2).tr(w2semis).fn(6).lv(80).env(52, 50, 100, 60).vel(0))
        .vib(8, speed, shape);
}

// Two patches of two sources stacked into one of four: a layer, or with `split` a keyboard split
// at F# (the first patch below it, the second from it up).
Patch combine(const std::string& n, Patch low, const Patch& high, bool split)
{
    low.name = n;
    low.four = true;
    low.src[2] = high.src[0];
    low.src[3] = high.src[1];
    if (split)
    {
        low.ksCurve = 4;
        for (size_t i = 0; i < 4; ++i)
            low.src[i].ksLevel = i < 2 ? -50 : 50;
    }
    else
    {
        for (auto& s : low.src)
            s.level -= 4;
    }
    low.mode = high.mode;
    low.volume = 56;
    return low;
}

// ---------------------------------------------------------------------------------------------
// Variation rules. Each returns the changed patch and the tag that names it.

struct Variation
{
    std::string tag;
    Patch patch;
};

using Rule = std::function<Variation(Patch)>;

int clampPercent(int v)
{
    return v < 0 ? 0 : (v > 100 ? 100 : v);
}

// Turns a two-source patch into four sources that repeat S1 and S2; a four-source patch stays.
Patch doubled(Patch p)
{
    if (!p.four)
    {
        p.four = true;
        p.src[2] = p.src[0];
        p.src[3] = p.src[1];
    }
    return p;
}

Variation plain(Patch p)
{
    return {"", p};
}

// Softer: a slower swell, a longer release and the brighter partner sources held well back; a
// two-source patch rounds its tone with a sine on the body's pitch that swells with it.
Variation soft(Patch p)
{
    for (size_t i = 0; i < 4; ++i)
    {
        Src& s = p.src[i];
        s.attack = clampPercent(s.attack + 18);
        s.velLevel = 44;
        s.velCurve = 1;
        s.release = clampPercent(s.release + 6);
        if (i % 2 == 1)
            s.level -= 20;
    }
    if (!p.four)
    {
        p.four = true;
        p.src[2] = p.src[0];
        p.src[2].wave = 1;
        p.src[2].level -= 4;
        p.mute[3] = true;
    }
    return {"Soft", p};
}

// Harder: velocity drives level and speed, the partner sources come forward and the sound
// falls from its accent to a lower sustain.
Variation hard(Patch p)
{
    for (size_t i = 0; i < 4; ++i)
    {
        Src& s = p.src[i];
        s.velLevel = 40;
        s.velCurve = 2;
        s.velTime = -20;
        s.decay = clampPercent(s.decay - 4);
        s.sustain = s.sustain * 3 / 4;
        if (i % 2 == 1)
            s.level = clampPercent(s.level + 8);
    }
    return {"Hard", p};
}

// Detuned doubles; a struck sound dies before a narrow detune beats, so it spreads wider.
Variation wide(Patch p)
{
    const bool wasFour = p.four;
    const bool struck = p.src[0].sustain == 0 && p.src[1].sustain == 0;
    p = doubled(p);
    const int outer = struck ? 20 : 12;
    const int spread[4] = {struck ? -16 : -10, struck ? 16 : 10, wasFour ? -4 : outer, wasFour ? 4 : -outer};
    for (size_t i = 0; i < 4; ++i)
        p.src[i].fine = spread[i];
    return {"Wide", p};
}

Variation octave(Patch p)
{
    p = doubled(p);
    p.src[2].semis = p.src[0].semis - 12;
    p.src[2].level -= 4;
    p.src[2].fine = 3;
    return {"Oct", p};
}

Variation high(Patch p)
{
    p = doubled(p);
    // A sine two octaves over the key, not over a source already transposed up: at the top key
    // it stays within hearing. Where S2 already is that sine, the body doubles an octave up.
    const bool sineAlready = p.src[1].wave == 1 && p.src[1].semis == p.src[0].semis + 24;
    if (sineAlready)
        p.src[2] = p.src[0].tr(p.src[0].semis + 12).lv(p.src[0].level - 6);
    else
        p.src[3] = S(1).tr(24).lv(72).env(0, 40, 20, 24).vel(44, 2);
    return {"Hi", p};
}

Variation fifth(Patch p)
{
    p = doubled(p);
    p.src[2].semis = p.src[0].semis + 7;
    p.src[2].level -= 8;
    return {"5th", p};
}

// A second strike of S1 and S2 after a short time, quieter: a built-in echo.
Variation echo(Patch p)
{
    p = doubled(p);
    p.src[2] = p.src[0];
    p.src[3] = p.src[1];
    p.src[2].delay = 28;
    p.src[3].delay = 44;
    p.src[2].level -= 8;
    p.src[3].level -= 12;
    return {"Echo", p};
}

// Darker: the sources above the key come down an octave and give way to a sine layer on the
// fundamental and an octave below it, and velocity no longer brightens; the level stays even
// across the keyboard.
Variation dark(Patch p)
{
    p = doubled(p);
    for (auto& s : p.src)
    {
        if (s.semis > 0 && !s.fixed)
            s.semis -= 12;
        s.velCurve = 2;
    }
    const Src body = p.src[0];
    for (size_t i : {2u, 3u})
    {
        p.src[i] = body;
        p.src[i].wave = 1;
        p.src[i].semis = body.semis - (i == 2 ? 12 : 0);
        p.src[i].fine = body.fine + (i == 2 ? 3 : -3);
        p.src[i].level = body.level - (i == 2 ? 2 : 8);
        p.src[i].vibrato = false;
    }
    p.src[0].level -= 4;
    p.src[1].level -= 8;
    return {"Dark", p};
}

// A slow swell that holds and dies away slowly; a patch that already swells swells slower still.
Variation padded(Patch p)
{
    for (auto& s : p.src)
    {
        s.attack = std::max(46, s.attack + 14);
        s.decay = 50;
        s.sustain = 100;
        s.release = std::max(56, s.release + 10);
        s.velLevel = 10;
    }
    p.mode = 0;
    return {"Pad", p};
}

Variation plucked(Patch p)
{
    for (auto& s : p.src)
    {
        s.attack = 0;
        s.decay = 46;
        s.sustain = 0;
        s.release = 22;
        s.velLevel = 34;
    }
    p.mode = 1;
    return {"Plk", p};
}

// Solo with a glide into each note; a patch that is already solo becomes a polyphonic section:
// every source doubled by a second player a little out of tune and a little late.
Variation monoPoly(Patch p)
{
    if (p.mode == 2)
    {
        const bool wasFour = p.four;
        p = doubled(p);
        p.mode = 0;
        p.vibDepth = p.vibDepth / 2;
        const int spread[4] = {-8, 8, wasFour ? -14 : 14, wasFour ? 14 : -14};
        for (size_t i = 0; i < 4; ++i)
        {
            p.src[i].fine = spread[i];
            if (i >= 2)
            {
                p.src[i].delay += 2;
                p.src[i].level -= 3;
            }
        }
        return {"Ens", p};
    }
    // One voice at a time, sliding up a semitone into every note over about 0.1 s: a lead line.
    p.mode = 2;
    p.abDepth = -20;
    p.abTime = 20;
    p.abVel = 20;
    p.bendRange = 12;
    return {"Solo", p};
}

Variation vibrato(Patch p)
{
    p.vibDepth = 12;
    p.lfoSpeed = 30;
    p.lfoShape = 0;
    p.pressVib = 24;
    if (p.abDepth == 0)
        p.abTime = 14; // the vibrato fades in within the first half second
    return {"Vib", p};
}

// Ring modulation of S2 by S1 a twelfth above: metallic but still tonal. From about note 90 the
// twelfth's upper harmonics pass the engine's Nyquist frequency and fold back, in S1 and in the
// product, so towards the top of the keyboard the pair hands over to a pair of sines that ring
// the same way and cannot fold. Key scaling on the second curve (-1 at note 36, -0.75 at 60, 0 at
// 84, +1 from 96) takes S1/S2 down by about 1.5 dB at note 60 and out by note 96, while S3/S4,
// silent in the middle, come in between notes 84 and 96.
Variation ring(Patch p)
{
    p.am12 = 2;
    p.src[0].semis += 19;
    p.src[0].level -= 6;
    return {"Ring", ringHandOver(p)};
}

// The four sources enter one after another.
Variation sweep(Patch p)
{
    p = doubled(p);
    const int delays[4] = {0, 30, 46, 56};
    for (size_t i = 0; i < 4; ++i)
    {
        p.src[i].delay = delays[i];
        p.src[i].attack = clampPercent(p.src[i].attack + 8);
        p.src[i].sustain = 100;
        p.src[i].release = clampPercent(p.src[i].release < 40 ? 40 : p.src[i].release);
    }
    p.src[2].semis += 12;
    return {"Swp", p};
}

// Hard playing slows the attack and pressure brings in a brighter layer.
Variation swell(Patch p)
{
    p = doubled(p);
    for (auto& s : p.src)
    {
        s.attack = clampPercent(s.attack + 16);
        s.velTime = 30;
        s.sustain = 100;
        s.release = clampPercent(s.release < 40 ? 40 : s.release);
    }
    p.src[3].semis += 12;
    p.src[3].pressLevel = -40;
    return {"Swel", p};
}

Variation air(Patch p)
{
    p = doubled(p);
    p.src[3] = S(239).tr(24).lv(50).env(30, 50, 100, 40).vel(0).noVib();
    return {"Air", p};
}

// Random steps of the LFO move the pitch: a sample-and-hold warble.
Variation sampleHold(Patch p)
{
    p.vibDepth = 14;
    p.lfoSpeed = 40;
    p.lfoShape = 3;
    p.abTime = 0;
    return {"S/H", p};
}

Variation bendUp(Patch p)
{
    p.abDepth = -24;
    p.abTime = 26;
    p.abVel = 30;
    p.abKsTime = -20;
    return {"Bend", p};
}

Variation lower(Patch p)
{
    for (auto& s : p.src)
        s.semis -= 12;
    return {"Lo", p};
}

Variation higher(Patch p)
{
    for (auto& s : p.src)
        s.semis += 7;
    return {"Up", p};
}

Variation fat(Patch p)
{
    const int spread[4] = {-12, 12, -7, 7};
    for (size_t i = 0; i < 4; ++i)
        p.src[i].fine = spread[i];
    return {"Fat", p};
}

struct Card
{
    std::vector<Patch> archetypes;
    std::vector<Rule> rules;
};

// ---------------------------------------------------------------------------------------------
// The cards.

Card keysCard()
{
    return {{struck("Ivory", 86, 225), struck("Salon", 87, 89), struck("Hall", 91, 151, 12),
             struck("Stage", 93, 226), electric("Tines", 94, 166, 12), electric("Reeds", 48, 96),
             electric("Bark", 155, 49), struck("Baroq", 158, 157, 12)},
            {plain, soft, hard, wide, octave, echo, high, dark}};
}

Card stringsCard()
{
    return {{bowed("Arco", 42, 235), bowed("Tutti", 85, 43), pad("Lush", 44, 73),
             bowed("Viola", 84, 221, -12), bowed("Cello", 84, 42, -12), pad("Saws", 14, 15),
             pad("Mello", 73, 44, 12), pad("Silk", 39, 2)},
            {plain, wide, octave, sweep, air, swell, dark, high}};
}

Card windsCard()
{
    return {{brass("Brass", 78, 79), brass("Horns", 41, 77, -12), brass("Bones", 80, 148, -12),
             wind("Trpt", 83, 228), breathy(wind("Flute", 63, 239, 12)), wind("Clari", 116, 117),
             wind("Oboe", 118, 119), wind("Shaku", 120, 236)},
            {plain, soft, hard, monoPoly, vibrato, wide, octave, swell}};
}

Card synthCard()
{
    return {{lead("Saw", 14, 15), lead("Sqr", 33, 35), lead("Synth", 74, 142), lead("Tri", 39, 2),
             bass("SynB", 113, 114), bass("Digi", 57, 59), bass("Round", 60, 107), bass("Pick", 58, 163)},
            {plain, hard, wide, octave, monoPoly, vibrato, bendUp, ring}};
}

Card percussionCard()
{
    return {
        {hit("Kick", 205, 66, 1, 33), snare("Snare", 206, 68), tight("Tight", 207, 70, 209, 68),
         hit("Clap", 208, 68, 240, 68, 36), pluck("Toms", 210, 126, -12), hit("Hats", 211, 68, 254, 72, 30),
         hit("Crash", 212, 68, 255, 66, 56), hit("Ride", 213, 68, 1, 93, 50),
         texture("Wind", 239, 239, -12, 2, 0), texture("Rain", 239, 1, 36, 60, 3).vib(30, 60, 3),
         texture("Loop", 243, 244, 0, 4, 0), texture("Motor", 245, 246, -12, 70, 1),
         lead("Siren", 1, 33, 12).vib(40, 6, 0), lead("Alarm", 33, 34, 12).vib(30, 40, 2),
         mallet("Ufo", 17, 1, 19).ab(50, 60, 0, 20).vib(20, 60, 3), pluck("Zap", 38, 17, 12).ab(50, 24, 40)},
        {plain, lower, higher, echo}};
}

Card ensembleCard()
{
    return {{combine("Pn+Str", struck("", 86, 225), bowed("", 42, 235), false),
             combine("EP+Pad", electric("", 94, 152), pad("", 44, 73), false),
             combine("Br+Str", brass("", 78, 79), bowed("", 85, 235), false),
             combine("Or+Chr", organ("", 135, 137), voice("", 131, 238), false),
             combine("Bs/Pno", bass("", 105, 219, 12), struck("", 87, 225), true),
             combine("Bs/EP", bass("", 60, 107, 12), electric("", 47, 95), true),
             combine("Bs/Org", bass("", 56, 104, 12), organ("", 72, 138), true),
             combine("Gt+Str", pluck("", 100, 216), bowed("", 43, 44), false),
             combine("Hp+Flt", pluck("", 68, 174), breathy(wind("", 63, 239, 12)).poly2(), false),
             combine("Bl+Pad", mallet("", 169, 170), pad("", 44, 2), false),
             combine("Pn+Chr", struck("", 150, 225), voice("", 132, 238), false),
             combine("Bs/Brs", bass("", 113, 60, 12), brass("", 80, 81), true),
             combine("St+Chr", bowed("", 85, 42), voice("", 131, 132), false),
             combine("Vb+EP", mallet("", 51, 159), electric("", 152, 153), false),
             combine("Bs/Str", bass("", 55, 104, 12), bowed("", 42, 235), true),
             combine("Cl+Brs", struck("", 156, 191), brass("", 147, 148), false)},
            {plain, fat, vibrato, padded}};
}

Card atmosphereCard()
{
    return {{texture("Haze", 44, 239, 24, 6, 0), pad("Glass", 1, 5), texture("Drift", 73, 190, 12, 10, 3),
             texture("Dust", 239, 123, 12, 3, 0), pad("Tides", 186, 187, 12).vib(16, 2, 0),
             texture("Vapor", 238, 44, 12, 8, 0), pad("Frost", 166, 13, -24),
             texture("Ember", 60, 247, 0, 14, 1)},
            {plain, wide, octave, sweep, air, sampleHold, ring, echo}};
}

Card bellsCard()
{
    return {{mallet("Bell", 123, 1, 24), mallet("Tube", 170, 171), mallet("Chime", 121, 122),
             mallet("Glock", 165, 66, 12), mallet("Xylo", 173, 172), mallet("Marim", 203, 69, 0),
             pluck("Kalim", 179, 178), pluck("Harp", 200, 174, 12)},
            {plain, soft, hard, echo, ring, octave, high, wide}};
}

Card worldCard()
{
    return {{pluck("Koto", 201, 124), pluck("Sitar", 202, 176, -12), wind("Shaku", 230, 120),
             wind("PanFl", 64, 237), mallet("Steel", 130, 182), mallet("LogDr", 128, 181, 0),
             pluck("Mbira", 180, 179, 12), organ("Accor", 133, 134)},
            {plain, soft, hard, echo, vibrato, bendUp, octave, wide}};
}

Card guitarsCard()
{
    return {{pluck("Nylon", 100, 216), pluck("Folk", 101, 217), pluck("Strat", 102, 214),
             pluck("Clean", 103, 54), pluck("Mute", 215, 53).vib(0, 24), pluck("Harmo", 218, 1, 12),
             electric("Jazz", 52, 100), pluck("Twang", 214, 102, 12), bass("Pull", 106, 219, 12),
             bass("Slap", 109, 110), bass("Frtls", 112, 62).ab(-10, 20), bass("AcBas", 56, 55),
             bass("PickB", 194, 195), bass("Round", 196, 197), bass("DigiB", 192, 193),
             bass("BHarm", 220, 161, 12)},
            {plain, hard, echo, monoPoly}};
}

Card motionCard()
{
    return {{pad("Poly", 185, 186), pad("Prism", 187, 188, 12), lead("Neon", 189, 190), lead("Pulse", 35, 36),
             lead("Trill", 204, 36).vib(20, 26, 2), pad("Wobl", 144, 145).vib(16, 12, 1),
             lead("Hover", 18, 20, -12).ab(-50, 20), pad("Orbit", 146, 75, 7).vib(10, 3, 0)},
            {plain, wide, octave, vibrato, sampleHold, ring, fifth, plucked}};
}

Card card(int bank)
{
    switch (bank)
    {
    case 1:
        return keysCard();
    case 2:
        return stringsCard();
    case 3:
        return windsCard();
    case 4:
        return synthCard();
    case 5:
        return percussionCard();
    case 6:
        return ensembleCard();
    case 7:
        return atmosphereCard();
    case 8:
        return bellsCard();
    case 9:
        return worldCard();
    case 10:
        return guitarsCard();
    default:
        return motionCard();
    }
}

} // namespace

std::vector<Patch> romBank(int bank)
{
    const Card c = card(bank);
    std::vector<Patch> out;
    for (const Rule& rule : c.rules)
        for (const Patch& archetype : c.archetypes)
        {
            Variation v = rule(archetype);
            v.patch.name = v.tag.empty() ? archetype.name : archetype.name + " " + v.tag;
            out.push_back(v.patch);
        }
    return out;
}

} // namespace banks
