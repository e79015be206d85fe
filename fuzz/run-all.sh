#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for a fixed time each and fails on any crash, leak, timeout
# or sanitizer report.
#   fuzz/run-all.sh <build-dir-with-fuzzers> <seconds-per-fuzzer>
# Seeds come from fuzz/corpus/<fuzzer>/ and a dictionary from fuzz/dict/<fuzzer>.dict when they
# exist; what a run discovers is kept in <dir>/corpus/<fuzzer>/ for the next run, and a failing
# input is written to <dir>/artifacts/.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <fuzzer-dir> <seconds>" >&2
  exit 2
fi
dir=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)

mapfile -t fuzzers < <(find "$dir" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "run-all: no fuzzers found in $dir" >&2
  exit 1
fi

# Leaks count as failures; every sanitizer report stops the run with a non-zero exit.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

mkdir -p "$dir/logs" "$dir/artifacts"
failed=()
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  corpus="$dir/corpus/$name"
  log="$dir/logs/$name.log"
  mkdir -p "$corpus"
  args=(-max_total_time="$seconds" -detect_leaks=1 -timeout=10 -rss_limit_mb=2048
        -artifact_prefix="$dir/artifacts/$name-" -print_final_stats=1)
  if [ -f "$here/dict/$name.dict" ]; then
    args+=(-dict="$here/dict/$name.dict")
  fi
  seeds=()
  if [ -d "$here/corpus/$name" ]; then
    seeds+=("$here/corpus/$name")
  fi

  status=0
  "$fuzzer" "${args[@]}" "$corpus" "${seeds[@]}" > "$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # A zero exit with a sanitizer report in the log still counts: nothing may slip through.
  if [ $status -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
    echo "run-all: $name FAILED (exit $status); log: $log" >&2
    tail -n 40 "$log" >&2
    failed+=("$name")
  else
    echo "run-all: $name ok, ${runs:-?} inputs in ${seconds}s"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "run-all: failed: ${failed[*]}" >&2
  exit 1
fi
echo "run-all: all ${#fuzzers[@]} fuzzers clean"
