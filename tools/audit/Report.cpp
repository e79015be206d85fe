/*
 * Turns the figures of every audited program, together with the demo's markdown, into report.md
 * and programs.tsv in a directory. writeReport writes a header and then five sections in a fixed
 * order: loudness, onsets, off-harmonic energy, held notes and cuts, and variants. Each section
 * summarises across programs with quantiles and counts against fixed dB thresholds. Programs fall
 * into banks of 64 by index. A variant is paired with its base inside its bank by name: the last
 * word is its tag and the words before it name the base.
 */
#include "Report.h"

#include "Pitch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace audit
{

namespace
{

// A program's bank is index / 64, so index 130 is in bank 2.
constexpr int kSinglesPerBank = 64;
// Positions in kNotes, and so in ProgramFigures::notes.
constexpr size_t kNote36 = 0, kNote60 = 1, kNote96 = 2, kNote108 = 3;

// Takes v by value so that sorting leaves the caller's order alone. It interpolates linearly
// between sorted neighbours: {1, 2, 3, 4} at q = 0.5 gives at = 1.5 and so 2.5, while q = 1 lands
// on the last element. An empty set gives 0.
double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t i = static_cast<size_t>(at);
    const double frac = at - static_cast<double>(i);
    return i + 1 < v.size() ? v[i] * (1 - frac) + v[i + 1] * frac : v[i];
}

std::string fixed(double v, int digits = 1)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

std::string label(const ProgramFigures& p)
{
    return std::to_string(p.index) + " " + p.name;
}

// Clamps each series at floorDb below its own maximum, then averages the absolute differences over
// the common length. Bins that lie under both floors are skipped. With both tops at 0 and a 60 dB
// floor, a = -70 and b = -50 compare as -60 against -50, a difference of 10. The result is 0 when
// no bin is compared.
double meanAbsDiff(const std::vector<double>& a, const std::vector<double>& b, double floorDb)
{
    const double topA = a.empty() ? 0 : *std::max_element(a.begin(), a.end());
    const double topB = b.empty() ? 0 : *std::max_element(b.begin(), b.end());
    double sum = 0;
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        if (a[i] < topA - floorDb && b[i] < topB - floorDb)
            continue;
        sum += std::fabs(std::max(a[i], topA - floorDb) - std::max(b[i], topB - floorDb));
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

// The single's own name: the program name without its location ("EA-1 ") and trailing blanks.
std::string singleName(const ProgramFigures& p)
{
    // A name without a space is kept whole.
    const size_t space = p.name.find(' ');
    std::string name = space == std::string::npos ? p.name : p.name.substr(space + 1);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// The base of a variant: the program of the same bank named by the variant's stem.
const ProgramFigures* baseOf(const ProgramFigures& p, const std::vector<ProgramFigures>& all)
{
    // For the single name Brass Dark the stem is Brass. The first other program of the same bank
    // whose single name is exactly Brass becomes the base. A one-word name has no base.
    const std::string name = singleName(p);
    const size_t space = name.rfind(' ');
    if (space == std::string::npos)
        return nullptr;
    const std::string stem = name.substr(0, space);
    const int bank = p.index / kSinglesPerBank;
    for (const ProgramFigures& q : all)
        if (q.index / kSinglesPerBank == bank && q.index != p.index && singleName(q) == stem)
            return &q;
    return nullptr;
}

// Returns the last word of the single name, or an empty tag for a one-word name.
std::string tagOf(const ProgramFigures& p)
{
    const std::string name = singleName(p);
    const size_t space = name.rfind(' ');
    return space == std::string::npos ? "" : name.substr(space + 1);
}

void loudnessSection(std::ostream& out, const std::vector<ProgramFigures>& programs)
{
    std::vector<double> all;
    for (const ProgramFigures& p : programs)
        all.push_back(p.notes[kNote60].lufs);
    // Every program is measured against this median of all programs at note 60, including inside
    // the per-bank rows below.
    const double median = quantile(all, 0.5);
    int within = 0;
    for (double l : all)
        within += std::fabs(l - median) <= 3.0;
    out << "## Loudness at note 60 (velocity 100, first 2 s held, LUFS)\n\n";
    out << "- median " << fixed(median) << " LUFS; within +-3 dB of it: " << within << " of " << all.size()
        << " (" << fixed(100.0 * within / static_cast<double>(std::max<size_t>(all.size(), 1))) << "%)\n";
    out << "- middle 90% spans " << fixed(quantile(all, 0.95) - quantile(all, 0.05)) << " dB ("
        << fixed(quantile(all, 0.05)) << " .. " << fixed(quantile(all, 0.95)) << ")\n";
    std::map<int, std::vector<double>> banks;
    for (const ProgramFigures& p : programs)
        banks[p.index / kSinglesPerBank].push_back(p.notes[kNote60].lufs);
    std::vector<double> medians;
    out << "\n| bank | median | min | max | within +-3 dB of all |\n|---|---|---|---|---|\n";
    for (const auto& [bank, levels] : banks)
    {
        int in = 0;
        for (double l : levels)
            in += std::fabs(l - median) <= 3.0;
        medians.push_back(quantile(levels, 0.5));
        out << "| " << bank << " | " << fixed(medians.back()) << " | " << fixed(quantile(levels, 0)) << " | "
            << fixed(quantile(levels, 1)) << " | " << in << "/" << levels.size() << " |\n";
    }
    out << "\n- bank medians span " << fixed(quantile(medians, 1) - quantile(medians, 0)) << " dB\n";
    for (size_t n : {kNote36, kNote96, kNote108})
    {
        std::vector<double> levels;
        for (const ProgramFigures& p : programs)
            levels.push_back(p.notes[n].lufs);
        out << "- note " << kNotes[n] << ": median " << fixed(quantile(levels, 0.5)) << " LUFS\n";
    }
    out << "\nOutside +-3 dB at note 60:";
    for (const ProgramFigures& p : programs)
        if (std::fabs(p.notes[kNote60].lufs - median) > 3.0)
            out << " " << label(p) << " (" << fixed(p.notes[kNote60].lufs - median) << ");";
    out << "\n\n";
}

void onsetSection(std::ostream& out, const std::vector<ProgramFigures>& programs)
{
    out << "## Onsets\n\nA click: the energy above 20 kHz in a 2 ms window of the first second against "
           "the most the tone puts there 10-150 ms later; above 12 dB it is heard.\n\n";
    for (size_t n : {kNote36, kNote60})
    {
        std::vector<double> steps;
        int rise = 0, clicks = 0;
        std::vector<std::pair<double, std::string>> worst;
        for (const ProgramFigures& p : programs)
        {
            steps.push_back(p.notes[n].onsetStepDb);
            // Counts notes whose first millisecond already comes within 6 dB of the note's peak.
            rise += p.notes[n].onsetRiseDb > -6.0;
            if (p.notes[n].onsetStepDb > 12.0)
            {
                ++clicks;
                worst.emplace_back(p.notes[n].onsetStepDb, label(p));
            }
        }
        // Reverse iterators sort descending by dB, with ties broken by label; the list below
        // prints at most 25 entries.
        std::sort(worst.rbegin(), worst.rend());
        out << "- note " << kNotes[n] << ": median click " << fixed(quantile(steps, 0.5))
            << " dB, clicks above 12 dB: " << clicks
            << "; reaching -6 dB of the peak in the first millisecond: " << rise << "\n  worst:";
        for (size_t i = 0; i < worst.size() && i < 25; ++i)
            out << " " << worst[i].second << " (" << fixed(worst[i].first) << ");";
        out << "\n";
    }
    out << "\n";
}

void spectrumSection(std::ostream& out, const std::vector<ProgramFigures>& programs)
{
    out << "## Off-harmonic energy (energy between the harmonics against the energy on them)\n\n";
    for (size_t n = 0; n < kNotes.size(); ++n)
    {
        std::vector<double> v;
        int above20 = 0, above0 = 0;
        for (const ProgramFigures& p : programs)
        {
            v.push_back(p.notes[n].offHarmonicDb);
            // Each comparison adds 0 or 1, so a program counts once for every threshold it
            // exceeds.
            above20 += p.notes[n].offHarmonicDb > -20.0;
            above0 += p.notes[n].offHarmonicDb > 0.0;
        }
        out << "- note " << kNotes[n] << ": median " << fixed(quantile(v, 0.5))
            << " dB, above -20 dB: " << above20 << ", above 0 dB: " << above0
            << " (pitched and unpitched programs alike)\n";
    }
    out << "\n";
}

void envelopeSection(std::ostream& out, const std::vector<ProgramFigures>& programs)
{
    out << "## Held notes and cuts\n\n";
    std::vector<std::string> floors;
    std::vector<double> cuts;
    int cutClicks = 0;
    for (const ProgramFigures& p : programs)
    {
        // A decaying sound that stops falling well below its peak sits on a floor.
        if (p.heldDropDb < -30.0 && p.heldDropDb > -90.0 && p.heldSlopeDb < 1.0)
            floors.push_back(label(p) + " (" + fixed(p.heldDropDb) + ")");
        cuts.push_back(p.cutStepDb);
        cutClicks += p.cutStepDb > 12.0;
    }
    // Each floor entry that follows is printed on the line after the count, prefixed by a space.
    out << "- held note 60 resting on a floor 30-90 dB below its peak after 4 s: " << floors.size() << "\n ";
    for (const std::string& f : floors)
        out << " " << f << ";";
    out << "\n- cut on program change (energy above 20 kHz in 3 ms against the 20 ms before): median "
        << fixed(quantile(cuts, 0.5)) << " dB, above 12 dB: " << cutClicks << " of " << cuts.size() << "\n\n";
}

// How a variant named for a pitch movement or a way of playing moves against its base: Bend must
// start the note off its pitch, Vib must swing audibly, Solo must silence the first note of a
// legato line.
constexpr double kAudibleBendCents = 50;    // attack offset a listener hears as a bend into the note
constexpr double kAudibleVibratoCents = 25; // vibrato swing, peak to peak
constexpr double kMonoDropDb = 20;          // the first note gone when the second key is struck
constexpr double kPitchAlikeCents = 5;
constexpr double kLegatoAlikeDb = 6;

// Fills figures with the numbers the report prints for a failing variant. A tag other than Bend or
// Vib takes the Solo test. For Solo, a variant at -25 dB against a base at -5 dB passes, since -25
// <= -20 and -25 <= -15. For Vib, 30 cents against a base of 10 passes on the 12.5-cent margin
// even when the tracks are close.
bool pitchDistinct(const ProgramFigures& variant, const ProgramFigures& base, const std::string& tag,
                   std::string& figures)
{
    const measure::PitchMovement v = measure::pitchMovement(variant.pitch);
    const measure::PitchMovement b = measure::pitchMovement(base.pitch);
    if (tag == "Bend")
    {
        figures = "attack " + fixed(v.attackCents, 0) + " cents (base " + fixed(b.attackCents, 0) + ")";
        return std::fabs(v.attackCents - b.attackCents) >= kAudibleBendCents;
    }
    if (tag == "Vib")
    {
        const double apart = measure::trackDistanceCents(variant.pitch, base.pitch);
        figures = "vibrato " + fixed(v.vibratoCents, 0) + " cents p-p (base " + fixed(b.vibratoCents, 0) +
                  "), tracks " + fixed(apart, 0) + " cents apart";
        return v.vibratoCents >= kAudibleVibratoCents &&
               (v.vibratoCents - b.vibratoCents >= kAudibleVibratoCents / 2 || apart >= 2 * kPitchAlikeCents);
    }
    const measure::PitchMovement second = measure::pitchMovement(variant.legatoPitch);
    figures = "first note " + fixed(variant.legatoFirstDb) + " dB (base " + fixed(base.legatoFirstDb) +
              "), second note attack " + fixed(second.attackCents, 0) + " cents";
    return variant.legatoFirstDb <= -kMonoDropDb &&
           variant.legatoFirstDb <= base.legatoFirstDb - kMonoDropDb / 2;
}

void variantSection(std::ostream& out, const std::vector<ProgramFigures>& programs)
{
    out << "## Variants against their bases\n\nDistance: mean absolute difference of third-octave spectra "
           "and 50 ms envelopes at notes 36, 60, 96 (dB); pitch: mean absolute difference of note 60's pitch "
           "tracks over its first second (cents, 20 ms windows); legato: how far note 60 falls when 64 "
           "joins it. A variant is alike when all three are close (< 1 dB, < "
        << fixed(kPitchAlikeCents, 0) << " cents, < " << fixed(kLegatoAlikeDb, 0)
        << " dB). Dark: centroid ratio and loudness change per note.\n\n";
    std::vector<double> distances;
    std::vector<std::string> alike;
    std::ostringstream dark, moving;
    int darker = 0, darkCount = 0, distinct = 0, movingCount = 0;
    for (const ProgramFigures& p : programs)
    {
        // Only programs with a base are counted as variants; every other program is skipped here.
        const ProgramFigures* base = baseOf(p, programs);
        if (!base)
            continue;
        const double d = variantDistanceDb(p, *base);
        const double cents = measure::trackDistanceCents(p.pitch, base->pitch);
        const double legato = std::fabs(p.legatoFirstDb - base->legatoFirstDb);
        distances.push_back(d);
        // A variant is alike only when spectrum and envelope, pitch track and legato fall are all
        // close at once.
        if (d < 1.0 && cents < kPitchAlikeCents && legato < kLegatoAlikeDb)
            alike.push_back(label(p) + " (" + fixed(d, 2) + " dB, " + fixed(cents, 0) + " cents)");
        const std::string tag = tagOf(p);
        if (tag == "Bend" || tag == "Vib" || tag == "Solo")
        {
            ++movingCount;
            std::string figures;
            const bool ok = pitchDistinct(p, *base, tag, figures);
            distinct += ok;
            if (!ok)
                moving << "- " << label(p) << ": " << figures << "\n";
        }
        if (tag == "Dark")
        {
            ++darkCount;
            bool all = true;
            dark << "- " << label(p) << ":";
            for (size_t n : {kNote36, kNote60, kNote96})
            {
                // The base centroid is floored at 1 Hz to avoid a division by zero. A note counts
                // as darker below 0.9, so 900 Hz against 1100 Hz gives 0.82.
                const double ratio = p.notes[n].centroidHz / std::max(base->notes[n].centroidHz, 1.0);
                all = all && ratio < 0.9;
                dark << " note " << kNotes[n] << " centroid x" << fixed(ratio, 2) << ", "
                     << fixed(p.notes[n].lufs - base->notes[n].lufs) << " dB;";
            }
            darker += all;
            dark << "\n";
        }
    }
    // The alike entries follow on the next line, each prefixed by a space.
    out << "- variants: " << distances.size() << ", median distance " << fixed(quantile(distances, 0.5), 2)
        << " dB, alike: " << alike.size() << "\n ";
    for (const std::string& a : alike)
        out << " " << a << ";";
    out << "\n- Solo, Bend and Vib variants that move as their names say (Bend: attack "
        << fixed(kAudibleBendCents, 0) << " cents off the base's; Vib: at least "
        << fixed(kAudibleVibratoCents, 0)
        << " cents p-p, and half that more than the base or tracks apart; Solo: note 60 falls "
        << fixed(kMonoDropDb, 0) << " dB when 64 joins, and half that more than the base's): " << distinct
        << " of " << movingCount << "\n"
        << moving.str();
    out << "- Dark variants darker than their base at notes 36, 60 and 96 (centroid below 0.9x): " << darker
        << " of " << darkCount << "\n"
        << dark.str() << "\n";
}

} // namespace

// Adds the band and envelope differences for notes 36, 60 and 96, each clamped 60 dB under its
// top, and divides by 3. Band differences of 2, 1 and 3 with envelope differences of 1 at each
// note give (3 + 2 + 4) / 3 = 3 dB.
double variantDistanceDb(const ProgramFigures& variant, const ProgramFigures& base)
{
    double sum = 0;
    for (size_t n : {kNote36, kNote60, kNote96})
        sum += meanAbsDiff(variant.notes[n].bands, base.notes[n].bands, 60.0) +
               meanAbsDiff(variant.notes[n].envelope, base.notes[n].envelope, 60.0);
    return sum / 3.0;
}

bool writeReport(const std::vector<ProgramFigures>& programs, const std::string& demo,
                 const std::string& directory)
{
    // Each file is created afresh in directory. The demo text goes after the five sections.
    std::ofstream report(directory + "/report.md");
    report << "# Factory sound audit\n\nEvery factory program through the module at 49,920 Hz, velocity 100, "
              "notes 36, 60, 96, 108. Loudness: ITU-R BS.1770 K-weighting and gating, both channels.\n\n";
    loudnessSection(report, programs);
    onsetSection(report, programs);
    spectrumSection(report, programs);
    envelopeSection(report, programs);
    variantSection(report, programs);
    report << demo;

    std::ofstream table(directory + "/programs.tsv");
    table << "index\tname";
    // Six columns per note, in the order the row loop below writes them.
    for (int note : kNotes)
        table << "\tlufs" << note << "\tpeak" << note << "\trise" << note << "\tstep" << note << "\toff"
              << note << "\tcentroid" << note;
    table << "\theldDrop\theldSlope\tcutStep\tattackCents\tvibratoCents\tlegatoFirst\n";
    for (const ProgramFigures& p : programs)
    {
        table << p.index << "\t" << p.name;
        for (const NoteFigures& n : p.notes)
            table << "\t" << fixed(n.lufs) << "\t" << fixed(n.peakDb) << "\t" << fixed(n.onsetRiseDb) << "\t"
                  << fixed(n.onsetStepDb) << "\t" << fixed(n.offHarmonicDb) << "\t" << fixed(n.centroidHz, 0);
        // The attack and vibrato columns come from note 60's pitch track.
        const measure::PitchMovement m = measure::pitchMovement(p.pitch);
        table << "\t" << fixed(p.heldDropDb) << "\t" << fixed(p.heldSlopeDb) << "\t" << fixed(p.cutStepDb)
              << "\t" << fixed(m.attackCents, 0) << "\t" << fixed(m.vibratoCents, 0) << "\t"
              << fixed(p.legatoFirstDb) << "\n";
    }
    // True only when neither stream has failed to open or write.
    return static_cast<bool>(report) && static_cast<bool>(table);
}

} // namespace audit
