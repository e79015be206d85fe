#!/usr/bin/env bash
# Orvo beside FluidSynth: the same MIDI file, a chord held for ten seconds, rendered by two whole
# processes at 44.1 kHz in blocks of 512: Orvo's module through orvo-render (factory program
# IB-2 Cathedral, four looping sources) and Debian's fluidsynth with the FluidR3 General MIDI font
# (String Ensemble 1, reverb and chorus off). Each side's cost is its process CPU time with the
# chord less its CPU time for the same ten seconds without notes (start-up, converter, output),
# divided by the oscillators it played: four sources per Orvo voice, one sample voice per
# FluidSynth voice (counted from its own note-on report). Runs alternate between the two; the
# medians are printed, for chords of 32 and of 128 notes.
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

# A chord held for ten seconds (960 ticks a second) on notes over four octaves, repeated notes
# stacking, and the same ten seconds without notes. Program 48 is FluidSynth's; Orvo is told its
# program on the command line.
write_midi() { # file, number of notes
  {
    echo "0, 0, Header, 0, 1, 960"
    echo "1, 0, Start_track"
    echo "1, 0, Tempo, 1000000"
    echo "1, 0, Program_c, 0, 48"
    for ((n = 0; n < $2; n++)); do echo "1, 0, Note_on_c, 0, $((36 + (n * 5) % 48)), 100"; done
    for ((n = 0; n < $2; n++)); do echo "1, $((960 * seconds)), Note_off_c, 0, $((36 + (n * 5) % 48)), 0"; done
    echo "1, $((960 * seconds)), End_track"
    echo "0, 0, End_of_file"
  } > "$work/$1.csv"
  csvmidi "$work/$1.csv" "$work/$1.mid"
}
write_midi empty 0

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
# ns per oscillator-second from CPU with and without the chord.
per_oscillator() { # with, without, oscillators
  awk -v a="$1" -v b="$2" -v o="$3" -v s="$seconds" 'BEGIN { printf "%.1f", (a - b) * 1e9 / (o * s) }'
}

for notes in 32 128; do
  write_midi chord "$notes"
  # FluidSynth reports every voice it starts; the chord's count is its oscillators.
  fluid_voices=$(fluid "$work/chord.mid" -o synth.verbose=1 2>&1 | grep -c $'noteon\t' || true)
  [ "$fluid_voices" -gt 0 ] || { echo "side-by-side: FluidSynth started no voice" >&2; exit 1; }
  orvo_oscillators=$((notes * orvo_sources))

  ratios=() orvo_costs=() fluid_costs=()
  for ((run = 1; run <= runs; run++)); do
    orvo_with=$(cpu orvo "$work/chord.mid")
    fluid_with=$(cpu fluid "$work/chord.mid")
    orvo_without=$(cpu orvo "$work/empty.mid")
    fluid_without=$(cpu fluid "$work/empty.mid")
    orvo_ns=$(per_oscillator "$orvo_with" "$orvo_without" "$orvo_oscillators")
    fluid_ns=$(per_oscillator "$fluid_with" "$fluid_without" "$fluid_voices")
    ratio=$(awk -v o="$orvo_ns" -v f="$fluid_ns" 'BEGIN { printf "%.3f", o / f }')
    printf 'side-by-side %d notes, run %d: Orvo %.0f ns, FluidSynth %.0f ns per oscillator-second, ratio %s\n' \
      "$notes" "$run" "$orvo_ns" "$fluid_ns" "$ratio"
    ratios+=("$ratio") orvo_costs+=("$orvo_ns") fluid_costs+=("$fluid_ns")
  done
  orvo_median=$(printf '%s\n' "${orvo_costs[@]}" | median)
  fluid_median=$(printf '%s\n' "${fluid_costs[@]}" | median)
  awk -v n="$notes" -v o="$orvo_median" -v f="$fluid_median" -v s="$orvo_sources" -v fv="$fluid_voices" \
    -v r="$(printf '%s\n' "${ratios[@]}" | median)" 'BEGIN {
      printf "side-by-side %d notes: Orvo %.0f voices per core (%d sources each), FluidSynth %.0f notes per core (%d sample voices); ", n, 1e9 / (o * s), s, 1e9 / (f * fv / n), fv
      printf "median CPU ratio per oscillator Orvo / FluidSynth %s\n", r }'
done
