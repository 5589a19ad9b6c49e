#!/usr/bin/env bash
# Runs every fuzz target and reports executions, time and crashes.
# Usage: fuzz/run-fuzz.sh BUILD_DIR RUNS SECONDS
#   RUNS     executions per target (-1: no limit)
#   SECONDS  time cap per target; a target stopped by it says so
# FUZZ_JOBS targets run side by side (default: the number of cores).
# Corpora grow in BUILD_DIR/corpus/<target>; crash inputs and logs land in BUILD_DIR/artifacts.
set -uo pipefail

build=${1:?build directory}
runs=${2:?executions per target, -1 for no limit}
seconds=${3:?time cap per target in seconds}
jobs=${FUZZ_JOBS:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)

# Target and its own options. Inputs are capped where longer ones only repeat what shorter
# ones reach: two frames of the longest kind (263 bytes) and a little for the assembler, four
# for the simulator (a few commands in a row), one for the decoder, a filter list with more
# lines than any channel has bands; the file readers keep the unit file's size from their
# seeds. The slowest run first, so the lanes end close together.
targets=(
  "fuzz_sim_input -max_len=1100"
  "fuzz_eq_text -max_len=1024"
  "fuzz_frame_assembler -max_len=600"
  "fuzz_preset_files"
  "fuzz_lcmd_decode -max_len=300"
)

# Small quarantine and short allocation stacks: the inputs are short-lived, so a
# use-after-free shows within the run. For a crash input's full report, run the target on it
# with the default options.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16:malloc_context_size=2
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local t=$1
  shift
  local corpus="$build/corpus/$t" log="$build/artifacts/$t.log"
  mkdir -p "$corpus"
  [ -d "$here/seeds/$t" ] && cp -n "$here/seeds/$t"/* "$corpus"/ 2>/dev/null
  # Crash inputs of earlier runs stay; only the ones this run writes count.
  local mark="$build/artifacts/.$t.start"
  touch "$mark"
  local start=$SECONDS
  "$build/fuzz/$t" "$@" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$corpus" >"$log" 2>&1
  local rc=$? took=$((SECONDS - start))
  local done_runs crashes note=""
  done_runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1)
  crashes=$(find "$build/artifacts" -maxdepth 1 -newer "$mark" \
    \( -name "$t-crash-*" -o -name "$t-leak-*" -o -name "$t-timeout-*" -o -name "$t-oom-*" \) |
    wc -l)
  [ "$runs" -gt 0 ] && [ "${done_runs:-0}" -lt "$runs" ] && note=" (stopped by the time cap)"
  printf '%-22s %10s executions in %4ss (%s/s), %s crash input(s), exit %s%s\n' \
    "$t" "${done_runs:-?}" "$took" "$(( ${done_runs:-0} / (took > 0 ? took : 1) ))" \
    "$crashes" "$rc" "$note"
  if [ "$rc" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|==[0-9]+==' "$log" | head -5
    return 1
  fi
}

mkdir -p "$build/artifacts"
failed=0
running=0
for entry in "${targets[@]}"; do
  read -r -a words <<<"$entry"
  run_one "${words[@]}" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
