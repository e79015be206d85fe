#!/usr/bin/env bash
# Writes the seed inputs of our fuzzers with independent tools (sox, csvmidi) and, for the one
# shape neither tool writes (a wave image with cue points and labels), with python3.
# The seeds are small and checked in; rerun this only to change them.
set -euo pipefail
cd "$(dirname "$0")"

wav=fuzz_wav_load
midi=fuzz_midi_to_sysex
mkdir -p "$wav" "$midi"

sox -n -r 8000 -c 2 -b 16 -e signed-integer -t wav "$wav/pcm16_stereo.wav" synth 0.002 sine 440 sine 660
sox -n -r 8000 -c 1 -b 32 -e floating-point -t wav "$wav/float32.wav" synth 0.002 sine 440
sox -n -r 8000 -c 1 -b 24 -e signed-integer -t wavpcm "$wav/pcm24.wav" synth 0.002 sine 440
sox -n -r 8000 -c 1 -b 24 -e signed-integer -t wav "$wav/pcm24_extensible.wav" synth 0.002 sine 440

python3 - "$wav/pcm8_cues.wav" <<'PY'
import struct, sys
def chunk(cid, body):
    return cid + struct.pack('<I', len(body)) + body + (b'\0' if len(body) % 2 else b'')
fmt = struct.pack('<HHIIHH', 1, 1, 50000, 50000, 1, 8)
data = bytes((128 + (i * 7) % 100) for i in range(33))
cues = struct.pack('<I', 3) + b''.join(
    struct.pack('<II4sIII', cid, pos, b'data', 0, 0, off) for cid, pos, off in ((1, 0, 0), (2, 11, 0), (3, 0, 22)))
labels = b'adtl' + chunk(b'labl', struct.pack('<I', 1) + b'w225 w245L2\0') \
    + chunk(b'note', struct.pack('<I', 1) + b'\0') + chunk(b'labl', struct.pack('<I', 2) + b'Marker 33\0') \
    + chunk(b'ltxt', struct.pack('<I', 3) + b'x' * 5)
body = b'WAVE' + chunk(b'fmt ', fmt) + chunk(b'data', data) + chunk(b'cue ', cues) + chunk(b'LIST', labels) \
    + chunk(b'_PMX', b'<x/>\0')
open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY

cat > /tmp/orvo-seed-one.csv <<'CSV'
0, 0, Header, 0, 1, 96
1, 0, Start_track
1, 0, Title_t, "Bank"
1, 0, Program_c, 0, 5
1, 0, Note_on_c, 0, 60, 100
1, 10, Note_on_c, 0, 62, 100
1, 20, System_exclusive, 5, 64, 0, 32, 0, 247
1, 20, Pitch_bend_c, 0, 8192
1, 30, System_exclusive, 4, 1, 2, 3, 247
1, 40, End_track
0, 0, End_of_file
CSV
cat > /tmp/orvo-seed-two.csv <<'CSV'
0, 0, Header, 1, 2, 96
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, System_exclusive, 3, 1, 2, 247
2, 0, Channel_aftertouch_c, 0, 40
2, 0, End_track
0, 0, End_of_file
CSV
csvmidi /tmp/orvo-seed-one.csv "$midi/one_track.mid"
csvmidi /tmp/orvo-seed-two.csv "$midi/two_tracks.mid"
rm -f /tmp/orvo-seed-one.csv /tmp/orvo-seed-two.csv
printf '\xf0\x40\x00\x20\x00\xf7' > "$midi/raw.syx"
