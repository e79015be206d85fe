#!/usr/bin/env bash
# Orvo beside FluidSynth: the same held chord (16 notes, ten seconds, 44.1 kHz, blocks of 512)
# through Orvo's module (the four-source benchmark single, orvo-bench's SideBySideOrvo) and
# through Debian's fluidsynth with the FluidR3 General MIDI font (String Ensemble 1, reverb and
# chorus off). Each side's cost is its CPU time with the chord less its CPU time for the same ten
# seconds without notes, divided by the oscillators it played: four sources per Orvo voice, one
# sample voice per FluidSynth voice (counted from its own note-on report). Runs alternate between
# the two, and the median of the per-run ratios is printed.
# Usage: bench/side-by-side.sh <build directory> [runs]
set -euo pipefail

build=${1:?usage: side-by-side.sh <build directory> [runs]}
runs=${2:-5}
font=/usr/share/sounds/sf2/FluidR3_GM.sf2
notes=16
seconds=10

for tool in fluidsynth csvmidi; do
  command -v "$tool" > /dev/null || { echo "side-by-side: $tool is not installed" >&2; exit 1; }
done
[ -f "$font" ] || { echo "side-by-side: $font is missing (fluid-soundfont-gm)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A chord held for ten seconds (960 ticks a second), and the same ten seconds without notes.
write_midi() { # file, number of notes
  {
    echo "0, 0, Header, 0, 1, 960"
    echo "1, 0, Start_track"
    echo "1, 0, Tempo, 1000000"
    echo "1, 0, Program_c, 0, 48"
    for ((n = 0; n < $2; n++)); do echo "1, 0, Note_on_c, 0, $((48 + 2 * n)), 100"; done
    for ((n = 0; n < $2; n++)); do echo "1, $((960 * seconds)), Note_off_c, 0, $((48 + 2 * n)), 0"; done
    echo "1, $((960 * seconds)), End_track"
    echo "0, 0, End_of_file"
  } > "$work/$1.csv"
  csvmidi "$work/$1.csv" "$work/$1.mid"
}
write_midi chord "$notes"
write_midi empty 0

fluid() { # midi file, extra options...
  local midi=$1
  shift
  fluidsynth -ni -q -o synth.reverb.active=0 -o synth.chorus.active=0 -r 44100 -z 512 "$@" \
    -F "$work/out.wav" "$font" "$midi"
}

# CPU seconds (user and system) of one FluidSynth render.
fluid_cpu() {
  local TIMEFORMAT='%U %S'
  { time fluid "$1" > /dev/null 2>&1; } 2>&1 | awk '{ printf "%.6f\n", $1 + $2 }'
}

# FluidSynth reports every voice it starts; the chord's count is its oscillators.
fluid_voices=$(fluid "$work/chord.mid" -o synth.verbose=1 2>&1 | grep -c $'noteon\t' || true)
[ "$fluid_voices" -gt 0 ] || { echo "side-by-side: FluidSynth started no voice" >&2; exit 1; }

orvo_ns() {
  "$build/bench/orvo-bench" --benchmark_filter='^SideBySideOrvo' --benchmark_format=json 2> /dev/null |
    awk -F': ' '/"ns_per_oscillator_second"/ { gsub(/[ ,]/, "", $2); print $2 }'
}

ratios=()
for ((run = 1; run <= runs; run++)); do
  orvo=$(orvo_ns)
  with=$(fluid_cpu "$work/chord.mid")
  without=$(fluid_cpu "$work/empty.mid")
  fluid=$(awk -v a="$with" -v b="$without" -v v="$fluid_voices" -v s="$seconds" \
    'BEGIN { printf "%.1f", (a - b) * 1e9 / (v * s) }')
  ratio=$(awk -v o="$orvo" -v f="$fluid" 'BEGIN { printf "%.3f", o / f }')
  printf 'run %d: Orvo %.0f ns, FluidSynth %.0f ns per oscillator-second, ratio %s\n' \
    "$run" "$orvo" "$fluid" "$ratio"
  ratios+=("$ratio")
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "Orvo / FluidSynth CPU per oscillator (${notes}-note chord, ${fluid_voices} FluidSynth voices): median ratio ${median}"
