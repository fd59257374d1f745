#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs them all at once: scripts/fuzz.sh [seconds per target] [target...].
# What each run finds is written to build-fuzz/findings/<target>/; see fuzz/README.md.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(catalogue news odbcini registry report tokenizer)
build="$top/build-fuzz"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQA_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "${QA_BUILD_JOBS:-4}" --target fuzz_all

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  # The working corpus grows in build-fuzz; the kept seeds and regressions are read, never written.
  inputs=("$corpus")
  for kept in "$top/fuzz/corpus/$target" "$top/fuzz/regressions/$target"; do
    [ -d "$kept" ] && inputs+=("$kept")
  done
  (cd "$findings" && nice "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
     -artifact_prefix="$findings/" -print_final_stats=1 "${inputs[@]}" >"$findings/log.txt" 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for target in "${targets[@]}"; do
  echo "== $target: $(grep -E '^(stat::number_of_executed_units|Done )' "$build/findings/$target/log.txt" | tr '\n' ' ')"
  ls "$build/findings/$target" | grep -Ev '^log.txt$' | sed 's/^/   finding: /' || true
done
exit $status
