#!/usr/bin/env bash
# Orvo beside FluidSynth: the same MIDI files, a chord held for ten and for twenty seconds, rendered
# by two whole processes at 44.1 kHz in blocks of 512: Orvo's module through orvo-render (factory
# program IB-2 Cathedral, four looping sources, Poly 2) and Debian's fluidsynth with the FluidR3
# General MIDI font (String Ensemble 1, reverb and chorus off). Each side's cost of a held chord is
# its process CPU time with the chord held twenty seconds less its CPU time with the same chord
# held ten: start-up, converter and output, the attacks and the release tails after the note-offs
# are the same in both and drop out, and what is left is ten seconds of the chord as it holds.
# That is divided by the oscillators sounding while it holds: four sources per Orvo voice (every
# note of the chord keeps its voice), one sample voice per FluidSynth voice still held when the
# chord is released (counted from its own note-off report). FluidSynth releases a voice when its
# key is struck again, so where the chord repeats a note the voices it started are more than the
# voices that hold. Runs alternate between the two; the medians are printed, for chords of 32 and
# of 128 notes.
# Usage: bench/side-by-side.sh <build directory> [runs]
set -euo pipefail

build=${1:?usage: side-by-side.sh <build directory> [runs]}
runs=${2:-5}
font=/usr/share/sounds/sf2/FluidR3_GM.sf2
seconds=10
orvo_program=9 # IB-2 Cathedral
orvo_sources=4

for tool in fluidsynth csvmidi; do
  command -v "$tool" > /dev/null || { echo "side-by-side: $tool is not installed" >&2; exit 1; }
done
[ -f "$font" ] || { echo "side-by-side: $font is missing (fluid-soundfont-gm)" >&2; exit 1; }
[ -x "$build/orvo-render" ] || { echo "side-by-side: $build/orvo-render is not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A chord held for the given seconds (960 ticks a second) on notes over four octaves, repeated
# notes stacking. FluidSynth's file selects its program 48; Orvo's selects none, since a program
# change in the file would switch Orvo away from the program it is told on the command line.
write_midi() { # file, number of notes, seconds held, program (none: empty)
  {
    echo "0, 0, Header, 0, 1, 960"
    echo "1, 0, Start_track"
    echo "1, 0, Tempo, 1000000"
    [ -z "$4" ] || echo "1, 0, Program_c, 0, $4"
    for ((n = 0; n < $2; n++)); do echo "1, 0, Note_on_c, 0, $((36 + (n * 5) % 48)), 100"; done
    for ((n = 0; n < $2; n++)); do echo "1, $((960 * $3)), Note_off_c, 0, $((36 + (n * 5) % 48)), 0"; done
    echo "1, $((960 * $3)), End_track"
    echo "0, 0, End_of_file"
  } > "$work/$1.csv"
  csvmidi "$work/$1.csv" "$work/$1.mid"
}

# CPU seconds (user and system) of one command.
cpu() {
  local TIMEFORMAT='%U %S'
  { time "$@" > /dev/null 2>&1; } 2>&1 | awk '{ printf "%.6f\n", $1 + $2 }'
}
fluid() { # midi file, extra options...
  local midi=$1
  shift
  fluidsynth -ni -q -o synth.reverb.active=0 -o synth.chorus.active=0 -o synth.polyphony=4096 \
    -r 44100 -z 512 "$@" -F "$work/fluid.wav" "$font" "$midi"
}
orvo() { # midi file
  "$build/orvo-render" --program "$orvo_program" --rate 44100 --block 512 "$1" -o "$work/orvo.wav"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# ns per oscillator-second from CPU with the chord held longer and shorter by the given seconds.
per_oscillator() { # longer, shorter, oscillators
  awk -v a="$1" -v b="$2" -v o="$3" -v s="$seconds" 'BEGIN { printf "%.1f", (a - b) * 1e9 / (o * s) }'
}

for notes in 32 128; do
  for length in short long; do
    held=$seconds
    [ "$length" = short ] || held=$((2 * seconds))
    write_midi "fluid-$length" "$notes" "$held" 48
    write_midi "orvo-$length" "$notes" "$held" ""
  done
  # FluidSynth reports each voice it releases at a note-off; the voices the chord's note-offs
  # release are the ones that held. (Its note-on report also counts the voices it released early,
  # when a repeated note struck again.)
  fluid_log=$(fluid "$work/fluid-long.mid" -o synth.verbose=1 2>&1 || true)
  fluid_voices=$(grep -c $'noteoff\t' <<< "$fluid_log" || true)
  fluid_started=$(grep -c $'noteon\t' <<< "$fluid_log" || true)
  [ "$fluid_voices" -gt 0 ] || { echo "side-by-side: FluidSynth held no voice" >&2; exit 1; }
  orvo_oscillators=$((notes * orvo_sources))

  ratios=() orvo_costs=() fluid_costs=()
  for ((run = 1; run <= runs; run++)); do
    orvo_long=$(cpu orvo "$work/orvo-long.mid")
    fluid_long=$(cpu fluid "$work/fluid-long.mid")
    orvo_short=$(cpu orvo "$work/orvo-short.mid")
    fluid_short=$(cpu fluid "$work/fluid-short.mid")
    orvo_ns=$(per_oscillator "$orvo_long" "$orvo_short" "$orvo_oscillators")
    fluid_ns=$(per_oscillator "$fluid_long" "$fluid_short" "$fluid_voices")
    ratio=$(awk -v o="$orvo_ns" -v f="$fluid_ns" 'BEGIN { printf "%.3f", o / f }')
    printf 'side-by-side %d notes, run %d: Orvo %.0f ns, FluidSynth %.0f ns per oscillator-second, ratio %s\n' \
      "$notes" "$run" "$orvo_ns" "$fluid_ns" "$ratio"
    ratios+=("$ratio") orvo_costs+=("$orvo_ns") fluid_costs+=("$fluid_ns")
  done
  orvo_median=$(printf '%s\n' "${orvo_costs[@]}" | median)
  fluid_median=$(printf '%s\n' "${fluid_costs[@]}" | median)
  awk -v n="$notes" -v o="$orvo_median" -v f="$fluid_median" -v s="$orvo_sources" -v fv="$fluid_voices" \
    -v fs="$fluid_started" -v r="$(printf '%s\n' "${ratios[@]}" | median)" 'BEGIN {
      printf "side-by-side %d notes: Orvo %.0f voices per core (%d sources each), FluidSynth %.0f sample voices per core (%d held of %d started); ", n, 1e9 / (o * s), s, 1e9 / f, fv, fs
      printf "median CPU ratio per oscillator Orvo / FluidSynth %s\n", r }'
done
