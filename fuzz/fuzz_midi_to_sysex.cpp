// Feeds arbitrary bytes to the MIDI-file SysEx extractor and to the patch-file loader. Both read
// from a path, so each input goes into an in-memory file first. Every extracted event takes at
// least its status and count bytes in the file, so the output can never outgrow the input.

#include "zulib/patch/MidiToSysex.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// One in-memory file for the whole run, rewritten for every input.
struct MemoryFile
{
    MemoryFile() : fd(memfd_create("orvo-fuzz-midi", 0)), path("/proc/self/fd/" + std::to_string(fd))
    {
        if (fd < 0)
            std::abort();
    }

    void write(const uint8_t* data, size_t size) const
    {
        if (ftruncate(fd, 0) != 0)
            std::abort();
        size_t done = 0;
        while (done < size)
        {
            const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0)
                std::abort();
            done += static_cast<size_t>(n);
        }
    }

    int fd;
    std::string path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const MemoryFile file;
    file.write(data, size);

    std::vector<uint8_t> extracted;
    zulib::MidiToSysex::readFile(extracted, file.path);
    if (extracted.size() > size || (!extracted.empty() && extracted[0] != 0xF0))
        std::abort();

    std::vector<uint8_t> loaded = {0x55};
    if (zulib::loadSysexFile(loaded, file.path) != (!loaded.empty() && loaded[0] == 0xF0))
        std::abort();
    if (loaded.size() > size)
        std::abort();
    return 0;
}
