/*
 * Replaces libjack's error and info printers and alsa-lib's error handler with empty functions for
 * an instance's lifetime, then hands each library null again.
 */
#include "QuietProbing.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

namespace orvo
{
namespace
{
void dropJackMessage(const char*) {}

// Matches alsa-lib's variadic handler signature; the format and its arguments are never read.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
} // namespace

QuietProbing::QuietProbing()
{
    jack_set_error_function(&dropJackMessage);
    jack_set_info_function(&dropJackMessage);
    snd_lib_error_set_handler(&dropAlsaMessage);
}

QuietProbing::~QuietProbing()
{
    // Null restores each library's own printing.
    jack_set_error_function(nullptr);
    jack_set_info_function(nullptr);
    snd_lib_error_set_handler(nullptr);
}

} // namespace orvo
