#!/usr/bin/env bash
# Runs the three fuzz targets side by side for a bounded time and prints how
# many inputs each one tried. Fails when any target finds a crash, a sanitizer
# report, a leak or an input that takes longer than 10 s.
#
#   fuzz/run.sh BUILD_DIR [SECONDS]     (default 60 s)
#
# BUILD_DIR is a build configured with -DVELLUMOR_BUILD_FUZZERS=ON.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="${2:-60}"

targets=(StateFuzzer PresetFileFuzzer ModelTextFuzzer)
declare -A seeds=([StateFuzzer]=state [PresetFileFuzzer]=preset [ModelTextFuzzer]=model)
# State data are small; model texts are tens of kilobytes.
declare -A maxLength=([StateFuzzer]=4096 [PresetFileFuzzer]=4096 [ModelTextFuzzer]=65536)

pids=()
for target in "${targets[@]}"; do
  work="$build/fuzz/runs/$target"
  mkdir -p "$work/corpus"
  # New inputs go to the scratch corpus (first folder); the committed seeds
  # are only read. Crash inputs land in $work.
  (cd "$work" && exec "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
      -max_len="${maxLength[$target]}" -print_final_stats=1 \
      "$work/corpus" "$here/corpus/${seeds[$target]}" >"$work/log" 2>&1) &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  log="$build/fuzz/runs/$target/log"
  if wait "${pids[$i]}"; then
    echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
  else
    status=1
    echo "$target FAILED; the end of its log ($log):"
    tail -n 60 "$log"
  fi
done
exit "$status"
