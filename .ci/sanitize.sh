#!/usr/bin/env bash
# CI: the whole test suite again, built and run under AddressSanitizer and
# UndefinedBehaviorSanitizer (the "asan" preset). Any report fails the stage:
# the first one ends its process with status 86, and every report is also
# written to a file, so a report from a child process whose status a test
# did not look at still fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

reports="$PWD/build-asan/sanitizer-reports"
cmake --preset asan
cmake --build --preset asan -j "$(nproc)"
rm -rf "$reports"
mkdir -p "$reports"
status=0
ASAN_OPTIONS="log_path=$reports/asan" UBSAN_OPTIONS="log_path=$reports/ubsan" \
  ctest --preset asan -j "$(nproc)" || status=$?

if compgen -G "$reports/*" >/dev/null; then
  echo "sanitizer reports:" >&2
  for f in "$reports"/*; do
    echo "--- $f" >&2
    cat "$f" >&2
  done
  status=1
fi
echo "sanitizer stage: ${SECONDS} s, status $status"
exit "$status"
