#pragma once
// The sampled material of the wave ROM. Each function synthesizes one region of the given length,
// finished (faded, DC-free, normalized to just below full scale). Pitched material has its
// fundamental at kRoot so that a source playing it at its root frequency is in tune.

#include "Dsp.h"

namespace waverom
{

// Drums: modal membranes and plates plus shaped noise (Drums.cpp). `leadIn` delays the hit by that
// many silent samples, for regions that are also played backwards.
Signal bassDrum(size_t length);
Signal acousticSnare(size_t length, size_t leadIn);
Signal tightSnare(size_t length);
Signal electronicSnare(size_t length);
Signal rimShot(size_t length);
Signal acousticTom(size_t length, size_t leadIn);
Signal hiHat(size_t length);
Signal crashCymbal(size_t length);
Signal rideCymbal(size_t length);

// Plucked and struck strings: modal strings with bodies, pickups and hammers (Strings.cpp).
Signal stratGuitar(size_t length);
Signal fuzzMute(size_t length);
Signal nylonGuitar(size_t length);
Signal folkGuitar(size_t length, size_t leadIn);
Signal guitarHarmonic(size_t length);
Signal pullBass(size_t length);
Signal bassHarmonic(size_t length);
Signal pizzicato(size_t length);
Signal piano(size_t length);
Signal electricGrand(size_t length);
Signal pianoNoise(size_t length);

// Bowed, blown and sung sounds: harmonic excitation through formants with breath noise
// (Sustained.cpp). The "sustain" regions fade in and out briefly at their ends so that they serve
// both as one-shots and as loops.
Signal bowedString(size_t length);
Signal stringAttack(size_t length);
Signal stringSustain(size_t length);
Signal trumpet(size_t length);
Signal shakuhachiAttack(size_t length);
Signal shakuhachiSustain(size_t length);
Signal panFluteAttack(size_t length);
Signal panFluteSustain(size_t length);
Signal voiceChoir(size_t length);
Signal whiteNoise(size_t length);

} // namespace waverom
