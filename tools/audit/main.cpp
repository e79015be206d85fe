// orvo-audit: the listening audit. Loads the instrument module as a host does, plays every factory
// program and writes build/audit/report.md, programs.tsv and one listening file per bank (each
// program's note 60 for a second) from which `make audit` draws the spectrogram sheets.
// Usage: orvo-audit <module> <directory> [first last]

#include "DemoAudit.h"
#include "ProgramAudit.h"
#include "Report.h"
#include "WavWriter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The default range is 0..kPrograms - 1, so with no range given every factory program is played.
constexpr int kPrograms = 768;
// Program p belongs to bank p / 64, which names both the listening file and the progress line.
constexpr int kSinglesPerBank = 64;

// Writes one 16-bit WAV per chunk of 64 consecutive entries, each entry's listening buffer
// following the last. A file is named after its chunk's first program, so chunks match banks only
// when `first` is a multiple of 64: starting at 10 puts programs 10..73 into bank00.wav.
bool writeBankFiles(const std::vector<audit::ProgramFigures>& programs, const std::string& directory)
{
    for (size_t start = 0; start < programs.size(); start += kSinglesPerBank)
    {
        const int bank = programs[start].index / kSinglesPerBank;
        char file[32];
        std::snprintf(file, sizeof file, "/bank%02d.wav", bank);
        render::WavWriter writer;
        std::string error;
        if (!writer.open(directory + file, static_cast<int>(audit::kRate), render::SampleFormat::Pcm16,
                         error))
        {
            std::fprintf(stderr, "orvo-audit: %s\n", error.c_str());
            return false;
        }
        for (size_t i = start; i < programs.size() && i < start + kSinglesPerBank; ++i)
        {
            const std::vector<float>& l = programs[i].listen;
            // The same buffer goes in for both channel arguments, so both channels carry the same
            // samples. Write and close failures return without a message; main then reports the
            // directory.
            if (!writer.write(l.data(), l.data(), static_cast<int32_t>(l.size()), error))
                return false;
        }
        if (!writer.close(error))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Either the module and directory alone, or both ends of an inclusive range of programs.
    if (argc != 3 && argc != 5)
    {
        std::fprintf(stderr, "usage: orvo-audit <module> <directory> [first last]\n");
        return 2;
    }
    const int first = argc == 5 ? std::atoi(argv[3]) : 0;
    const int last = argc == 5 ? std::atoi(argv[4]) : kPrograms - 1;
    std::string error;
    const std::unique_ptr<vst24::PluginModule> module = vst24::PluginModule::open(argv[1], error);
    if (!module)
    {
        std::fprintf(stderr, "orvo-audit: %s\n", error.c_str());
        return 1;
    }
    // One slot per program in [first, last], indexed by p - first. The two workers write disjoint
    // slots, so the slots need no lock.
    std::vector<audit::ProgramFigures> programs(static_cast<size_t>(last - first + 1));
    // Hands out program numbers: each fetch-and-increment gives a worker the next unplayed
    // program, so no program is played twice.
    std::atomic<int> next{first};
    // Set when a worker cannot create its plugin; both loops check it and stop taking programs.
    std::atomic<bool> failed{false};
    std::mutex printing;
    auto work = [&]
    {
        std::string why;
        // Each worker makes its own plugin instance from the shared module, so two threads never
        // process on one instance.
        std::unique_ptr<vst24::HostedPlugin> plugin = vst24::HostedPlugin::create(*module, why);
        if (!plugin)
        {
            const std::lock_guard<std::mutex> lock(printing);
            std::fprintf(stderr, "orvo-audit: %s\n", why.c_str());
            failed = true;
            return;
        }
        // Started at the audit rate with 256-frame blocks before any program is played.
        plugin->start(static_cast<float>(audit::kRate), 256);
        for (int p = next++; p <= last && !failed; p = next++)
        {
            audit::auditProgram(*plugin, p, programs[static_cast<size_t>(p - first)]);
            // Reports after the last program of each bank. With two workers these lines can arrive
            // out of order.
            if (p % 64 == 63)
            {
                const std::lock_guard<std::mutex> lock(printing);
                std::fprintf(stderr, "orvo-audit: bank %d played\n", p / 64);
            }
        }
    };
    // The helper and the calling thread run the same loop, two workers in all. join must come
    // before `failed` or `programs` is read.
    std::thread helper(work);
    work();
    helper.join();
    if (failed)
        return 1;
    std::string demo;
    // The demo is audited only after every program, using the module directly.
    if (!audit::auditDemo(*module, demo, error))
    {
        std::fprintf(stderr, "orvo-audit: demo: %s\n", error.c_str());
        return 1;
    }
    // Short-circuits: the bank files are written only once the report has been written.
    if (!audit::writeReport(programs, demo, argv[2]) || !writeBankFiles(programs, argv[2]))
    {
        std::fprintf(stderr, "orvo-audit: cannot write into %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr, "orvo-audit: report in %s/report.md\n", argv[2]);
    return 0;
}
