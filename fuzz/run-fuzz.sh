#!/usr/bin/env bash
# Runs every fuzz target for a bounded time and reports executions and crashes.
# Usage: fuzz/run-fuzz.sh BUILD_DIR SECONDS_PER_TARGET
# Corpora grow in BUILD_DIR/corpus/<target>; crash inputs land in BUILD_DIR/artifacts.
set -uo pipefail

build=${1:?build directory}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
targets=(fuzz_frame_assembler fuzz_lcmd_decode fuzz_preset_files fuzz_sim_input fuzz_eq_text)
failed=0

mkdir -p "$build/artifacts"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  [ -d "$here/seeds/$t" ] && cp -n "$here/seeds/$t"/* "$corpus"/ 2>/dev/null
  log="$build/artifacts/$t.log"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$corpus" >"$log" 2>&1
  rc=$?
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1)
  crashes=$(ls "$build/artifacts/$t-"crash-* "$build/artifacts/$t-"leak-* \
    "$build/artifacts/$t-"timeout-* "$build/artifacts/$t-"oom-* 2>/dev/null | wc -l)
  printf '%-22s %10s executions in %ss, %s crash input(s), exit %s\n' \
    "$t" "${runs:-?}" "$seconds" "$crashes" "$rc"
  if [ "$rc" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    failed=1
    grep -E 'ERROR|SUMMARY|==[0-9]+==' "$log" | head -5
  fi
done
exit $failed
