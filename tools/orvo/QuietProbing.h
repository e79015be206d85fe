#pragma once
// While orvo looks for devices, the sound systems' libraries print every failed attempt (no JACK
// server, no ALSA card) to the standard error. Those attempts are expected; orvo says itself
// what it found. For the lifetime of this object libjack's and alsa-lib's messages are dropped.

namespace orvo
{

class QuietProbing
{
public:
    QuietProbing();
    ~QuietProbing();
    QuietProbing(const QuietProbing&) = delete;
    QuietProbing& operator=(const QuietProbing&) = delete;
};

} // namespace orvo
