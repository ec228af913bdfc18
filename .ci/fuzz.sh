#!/usr/bin/env bash
# CI: build the libFuzzer targets (the "fuzz" preset, clang) and run them all
# at once for a bounded time each, starting from seeds that make_seeds writes.
# Any finding (crash, sanitizer report, failed check, timeout, leak) fails.
#
#   KALVO_FUZZ_SECONDS   time per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${KALVO_FUZZ_SECONDS:-60}"
# A smaller quarantine than the default 256 MB keeps eight fuzzers within a
# small machine's memory; use-after-free is still caught on recent frees.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64}"
targets=(record_walk_fuzz export_fuzz api_roundtrip_fuzz api_put_fuzz import_fuzz date_text_fuzz
  fixed_notation_fuzz command_line_fuzz wildcard_fuzz)

# clang, its libFuzzer runtime, the export target's JSON parser and the
# importer's (simdjson, a build package).
tools/prerequisites.sh install build test fuzz

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

run="$PWD/build-fuzz/run"
rm -rf "$run"
mkdir -p "$run/artifacts"
build-fuzz/fuzz/make_seeds "$run/seeds"

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$run/corpus/$t"
  build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$run/artifacts/$t-" \
    "$run/corpus/$t" "$run/seeds/$t" >"$run/$t.log" 2>&1 &
  pids+=("$!")
done

status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$run/$t.log")
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$run/$t.log")
  printf '%-20s %-6s %10s runs in %s s\n' "$t" "$result" "${runs:-?}" "${took:-?}"
done

if [ "$status" -ne 0 ]; then
  for t in "${targets[@]}"; do
    grep -q '^Done [0-9]* runs' "$run/$t.log" && continue
    echo "--- $t" >&2
    tail -n 60 "$run/$t.log" >&2
  done
  ls -l "$run/artifacts" >&2
fi
echo "fuzz stage: ${SECONDS} s, status $status"
exit "$status"
