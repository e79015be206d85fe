#pragma once
// Storage for the bytes of SysEx messages on their way from the host to the engine, reserved
// when the core is built, so that taking a message in (the host's event delivery, usually on
// the audio thread) and handing its storage back after the engine has read it never touches the
// heap. A fixed number of buffers of a fixed capacity; a message that finds no room is refused
// whole with one log line, never cut short. Not thread-safe: the core guards it with its event
// lock.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zulib
{

class SysexStore
{
public:
    // Messages that can be on their way at once.
    static constexpr size_t kBuffers = 32;
    // The longest message taken in; the instrument's longest, an all-singles dump, has 2,825 bytes.
    static constexpr size_t kCapacity = 4096;

    SysexStore();

    // Copies size bytes into a free buffer and hands it over in out (whose own storage is
    // released). False with one log line when the message is longer than a buffer or every
    // buffer is out.
    bool take(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out);
    // Takes back the storage of a buffer that take handed out and leaves the vector empty;
    // storage of any other size is left where it is.
    void giveBack(std::vector<uint8_t>& buffer);

    size_t freeBuffers() const { return m_free.size(); }

private:
    std::vector<std::vector<uint8_t>> m_free;
};

} // namespace zulib
