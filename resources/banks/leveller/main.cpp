// orvo_bank_leveller: stages the volume of every factory single from measured loudness. Plays the
// engine built from the unlevelled bank images and writes one line per single, in bank order:
// "<bank> <position> <volume> <lufs> <peak> <lufs as built>", to the file given. Two engines
// share the work, each taking every other single, so every run plays the same takes.

#include "Leveller.h"

#include "base/log.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kSingles = 768;
constexpr int kSinglesPerBank = 64;
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: orvo_bank_leveller <levels file>\n");
        return 2;
    }
    base::setLogSink([](void*, std::string_view) {}, nullptr); // quiet the program switches
    std::vector<leveller::Level> levels(kSingles);
    auto work = [&](int first)
    {
        zulib::SilentEngineListener listener;
        zulib::Engine engine(listener);
        engine.setHostSampleRate(zulib::Engine::kInternalRate);
        for (int i = first; i < kSingles; i += 2)
            levels[static_cast<size_t>(i)] = leveller::levelSingle(engine, static_cast<uint32_t>(i));
    };
    std::thread helper(work, 1);
    work(0);
    helper.join();

    std::ofstream out(argv[1]);
    for (int i = 0; i < kSingles; ++i)
    {
        const leveller::Level& l = levels[static_cast<size_t>(i)];
        char line[96];
        std::snprintf(line, sizeof line, "%d %d %d %.2f %.4f %.2f\n", i / kSinglesPerBank,
                      i % kSinglesPerBank, l.volume, l.lufs, l.peak, l.measuredLufs);
        out << line;
    }
    if (!out)
    {
        std::fprintf(stderr, "orvo_bank_leveller: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
