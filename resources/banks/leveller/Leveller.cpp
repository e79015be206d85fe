#include "Leveller.h"

#include "Loudness.h"
#include "zulib/engine/Engine.h"
#include "zulib/engine/EngineTables.h"

#include <algorithm>
#include <cmath>

namespace leveller
{

namespace
{

constexpr int kBlock = 256;
constexpr uint32_t kSeed = 0x5eed;
constexpr int kTakes = 4;

struct Take
{
    std::vector<float> left, right;
};

// Note `key` struck with `velocity` and held for `seconds` after every voice of the previous
// take has stopped; the caller seeds the random source. The key is let go at the end.
Take play(zulib::Engine& engine, uint32_t index, uint8_t key, uint8_t velocity, double seconds)
{
    engine.stopAllVoices();
    engine.setSingle(index);
    zulib::MidiEvent on;
    on.status = 0x90;
    on.data1 = key;
    on.data2 = velocity;
    Take take;
    std::vector<float> l(kBlock), r(kBlock);
    float* outputs[2] = {l.data(), r.data()};
    const int blocks = static_cast<int>(seconds * zulib::Engine::kInternalRate / kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        engine.process(outputs, kBlock,
                       b == 0 ? std::vector<zulib::MidiEvent>{on} : std::vector<zulib::MidiEvent>{});
        take.left.insert(take.left.end(), l.begin(), l.end());
        take.right.insert(take.right.end(), r.begin(), r.end());
    }
    // Released, so that a solo single's next take starts a new phrase instead of tying to it.
    engine.noteOff(key);
    return take;
}

double gainOf(int volume)
{
    return zulib::tables::lookup(zulib::tables::volumeTable, volume);
}

} // namespace

int volumeForGain(double gain, double ceilingGain)
{
    int best = 0;
    double bestDistance = 1e9;
    for (int v = 0; v < static_cast<int>(zulib::tables::volumeTable.size()); ++v)
    {
        const double g = gainOf(v);
        if (g > ceilingGain && v > 0)
            continue;
        const double distance = std::fabs(std::log(g / gain));
        if (distance < bestDistance)
        {
            best = v;
            bestDistance = distance;
        }
    }
    return best;
}

Level levelSingle(zulib::Engine& engine, uint32_t index)
{
    const int built = engine.single(index).volume;
    const double builtGain = gainOf(built);

    // Sources start at random phases, so two at one pitch may add or cancel: the loudness a
    // player meets is the mean power of several strikes.
    Level level;
    double power = 0;
    for (int take = 0; take < kTakes; ++take)
    {
        engine.seedRandom(kSeed + static_cast<uint32_t>(take));
        const Take middle = play(engine, index, 60, 100, 2.0);
        power += std::pow(
            10.0,
            measure::integratedLoudness({&middle.left, &middle.right}, zulib::Engine::kInternalRate) / 10.0);
    }
    level.measuredLufs = 10.0 * std::log10(power / kTakes);
    double peak = 0;
    engine.seedRandom(kSeed);
    for (int key : {36, 60, 84})
    {
        const Take hard = play(engine, index, static_cast<uint8_t>(key), 127, 0.6);
        peak = std::max(peak, measure::samplePeak({&hard.left, &hard.right}));
    }
    // The output is the voices' sum times the volume's gain: one measurement predicts them all.
    const double wanted = builtGain * std::pow(10.0, (kTargetLufs - level.measuredLufs) / 20.0);
    const double ceiling = peak > 0 ? builtGain * kPeakCeiling / peak : 1.0;
    level.volume = volumeForGain(wanted, ceiling);
    const double change = gainOf(level.volume) / builtGain;
    level.lufs = level.measuredLufs + 20.0 * std::log10(change);
    level.peak = peak * change;
    return level;
}

} // namespace leveller
