/*
 * Plays one factory program note by note through a started instance and fills its ProgramFigures.
 * auditProgram chooses the program afresh before each note in kNotes and renders a velocity-100
 * note-on for 2 s, or 4 s for note 60, then measureNote reduces the buffers to figures. Note 60
 * also yields the held decay, the pitch track and the listening excerpt. A legato pair 60 then 64
 * follows, and finally a sounding note is cut by a program change. No note-off is sent, so
 * choose's program change is what silences the previous note.
 */
#include "ProgramAudit.h"

#include "Loudness.h"
#include "Pitch.h"
#include "Spectrum.h"
#include "Steps.h"

#include <algorithm>
#include <cmath>

namespace audit
{

namespace
{

using vst24::HostedPlugin;
using vst24::HostMidiEvent;
using vst24::PluginRequest;

constexpr int32_t kBlock = 256;
constexpr int kFactoryPrograms = 768;

size_t seconds(double s)
{
    // Truncates toward zero: 0.02 s at 49920 Hz is 998.4, so 998 frames.
    return static_cast<size_t>(s * kRate);
}

double hz(int note)
{
    // Equal temperament with note 69 at 440 Hz, so note 60 is about 261.6 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

HostMidiEvent midi(uint8_t status, uint8_t data1, uint8_t data2)
{
    HostMidiEvent event;
    event.status = status;
    event.data1 = data1;
    event.data2 = data2;
    return event;
}

// Renders `frames` more frames into left and right, with `events` at the first frame.
void render(HostedPlugin& plugin, size_t frames, const std::vector<HostMidiEvent>& events,
            std::vector<float>& left, std::vector<float>& right)
{
    std::vector<float> l(kBlock), r(kBlock);
    float* outputs[2] = {l.data(), r.data()};
    for (size_t done = 0; done < frames; done += kBlock)
    {
        // Only the last block can be shorter: 998 frames go as 256, 256, 256 and 230.
        const int32_t n = static_cast<int32_t>(std::min<size_t>(kBlock, frames - done));
        // Events go in only before the first block, so they land at the first frame of this
        // render.
        if (done == 0 && !events.empty())
            plugin.sendEvents(events);
        plugin.process(outputs, n);
        // The plugin writes into l and r through outputs, and only the first n frames of each are
        // kept.
        left.insert(left.end(), l.begin(), l.begin() + n);
        right.insert(right.end(), r.begin(), r.begin() + n);
    }
}

// Chooses `program` afresh (a change of program stops every voice) and lets whatever the stop
// leaves fade before the next note.
void choose(HostedPlugin& plugin, int program)
{
    // Requests the neighbouring program first, wrapping 767 to 0, so that the second request is a
    // change of program even when program is already current.
    plugin.dispatch(PluginRequest::SetProgram, 0, (program + 1) % kFactoryPrograms);
    plugin.dispatch(PluginRequest::SetProgram, 0, program);
    std::vector<float> left, right;
    // Rendered and thrown away, so the next note starts after the 20 ms fade.
    render(plugin, seconds(0.02), {}, left, right);
}

double rmsDb(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0;
    to = std::min(to, x.size());
    // An empty or inverted window, including one that lies past the end of the buffer, reads as
    // the -120 dB floor.
    if (to <= from)
        return -120.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return measure::decibels(std::sqrt(sum / static_cast<double>(to - from)));
}

void measureNote(const std::vector<float>& left, const std::vector<float>& right, NoteFigures& f)
{
    const std::vector<float> firstTwo(left.begin(),
                                      left.begin() + static_cast<long>(std::min(left.size(), seconds(2))));
    const std::vector<float> firstTwoR(right.begin(),
                                       right.begin() + static_cast<long>(std::min(right.size(), seconds(2))));
    f.lufs = measure::integratedLoudness({&firstTwo, &firstTwoR}, kRate);
    const double peak = measure::samplePeak({&left, &right});
    f.peakDb = measure::decibels(peak);
    double first = 0;
    // The first millisecond is 49 frames, since 49.92 truncates.
    for (size_t i = 0; i < seconds(0.001) && i < left.size(); ++i)
        first = std::max(first, static_cast<double>(std::fabs(left[i])));
    // A silent note has a zero peak and gets the -120 dB floor instead of a division by zero.
    f.onsetRiseDb = peak > 0 ? measure::decibels(first / peak) : -120.0;
    f.onsetStepDb = measure::worstClickDb(left, 0, seconds(1.0), kRate);
    const measure::Spectrum s = measure::powerSpectrum(left, seconds(0.1), 16384, kRate);
    // This is hz(f.note), so f.note must already be set; auditProgram sets it before each call.
    const double f0 = 440.0 * std::pow(2.0, (f.note - 69) / 12.0);
    f.offHarmonicDb = measure::offHarmonicDb(s, f0);
    f.centroidHz = measure::centroid(s);
    f.bands = measure::thirdOctaveLevels(s);
    f.envelope.clear();
    // Twenty windows of 2496 frames cover the first second; k = 19 spans 0.95 to 1.0 s.
    for (int k = 0; k < 20; ++k)
        f.envelope.push_back(rmsDb(left, seconds(0.05 * k), seconds(0.05 * (k + 1))));
}

} // namespace

void auditProgram(HostedPlugin& plugin, int index, ProgramFigures& out)
{
    out.index = index;
    for (size_t n = 0; n < kNotes.size(); ++n)
    {
        choose(plugin, index);
        // Read after choose, so the name is that of program index.
        if (n == 0)
            out.name = plugin.programName();
        const auto note = static_cast<uint8_t>(kNotes[n]);
        const bool held = kNotes[n] == 60;
        std::vector<float> left, right;
        render(plugin, seconds(held ? 4.0 : 2.0), {midi(0x90, note, 100)}, left, right);
        out.notes[n].note = kNotes[n];
        measureNote(left, right, out.notes[n]);
        if (held)
        {
            double loudest = -120.0;
            // Slides a 50 ms window in 10 ms steps, for window starts from 0 to 0.95 s, so loudest
            // is the loudest 50 ms of the first second.
            for (size_t at = 0; at + seconds(0.05) <= seconds(1.0); at += seconds(0.01))
                loudest = std::max(loudest, rmsDb(left, at, at + seconds(0.05)));
            const double late = rmsDb(left, seconds(3.75), seconds(4.0));
            // Negative for a decaying note: loudest -10 dB and late -50 dB give -40 dB.
            out.heldDropDb = late - loudest;
            // Positive while the level is still falling over the last second.
            out.heldSlopeDb = rmsDb(left, seconds(3.0), seconds(3.25)) - late;
            out.listen.assign(left.begin(), left.begin() + static_cast<long>(seconds(1.0)));
            out.pitch = measure::pitchTrack(left, 0, seconds(1.0), kRate, hz(60));
        }
    }
    {
        choose(plugin, index);
        std::vector<float> left, right;
        render(plugin, seconds(0.5), {midi(0x90, 60, 100)}, left, right);
        // Appends to the same buffers with no choose in between, so 64 starts at frame
        // seconds(0.5) while 60 still sounds.
        render(plugin, seconds(0.5), {midi(0x90, 64, 100)}, left, right);
        out.legatoFirstDb = measure::noteFallDb(left, seconds(0.5), kRate, hz(60));
        out.legatoPitch = measure::pitchTrack(left, seconds(0.5), seconds(1.0), kRate, hz(64));
    }
    // A note sounds for half a second, then the next program is chosen.
    choose(plugin, index);
    std::vector<float> left, right;
    render(plugin, seconds(0.5), {midi(0x90, 60, 100)}, left, right);
    // Dispatched between the two renders, so the change takes effect at frame cut.
    plugin.dispatch(PluginRequest::SetProgram, 0, (index + 1) % kFactoryPrograms);
    const size_t cut = left.size();
    render(plugin, seconds(0.05), {}, left, right);
    // Compares the 3 ms after the change with the 20 ms before it; cut is 24960 frames, so the
    // reference starts at frame 23962.
    out.cutStepDb = measure::clickAgainstDb(left, cut, cut + seconds(0.003), cut - seconds(0.02), cut, kRate);
}

} // namespace audit
