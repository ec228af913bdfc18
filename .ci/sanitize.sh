#!/usr/bin/env bash
# CI: the whole test suite again, built and run under AddressSanitizer and
# UndefinedBehaviorSanitizer (the "asan" preset). Any report fails the stage:
# the first one ends its process with status 86, and every report is also
# written to a file, so a report from a child process whose status a test
# did not look at still fails the run. Then the library's own tests, which
# use it from several threads at once, the export's and the importer's
# worker threads, under ThreadSanitizer.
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

tsan=build-tsan
cmake -S . -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVO_TSAN=ON >/dev/null
targets=(libkalvo_tests kalvo_api_tests kalvo_export_tests)
tests=("$tsan/libkalvo/test/libkalvo_tests" "$tsan/libkalvo/test/api/kalvo_api_tests"
  "$tsan/kalvo-export/test/kalvo_export_tests --gtest_filter=Chunks.*")
# The importer's workers and the reads beside them, where it is built (the
# longest of those tests, a few MiB on one processor too, is left out).
if [ -f "$tsan/kalvo-import/test/Makefile" ]; then
  targets+=(kalvo_import_tests)
  tests+=("$tsan/kalvo-import/test/kalvo_import_tests --gtest_filter=ImportProcessors.*:InputRing.*:-ImportProcessors.OnOneTwoAndAll*")
fi
cmake --build "$tsan" -j "$(nproc)" --target "${targets[@]}"
# The library's tests, the export's file in chunks on worker threads, and
# the importer's.
for test in "${tests[@]}"; do
  TSAN_OPTIONS="halt_on_error=1:exitcode=86" $test --gtest_brief=1 || {
    echo "ThreadSanitizer: $test failed" >&2
    status=1
  }
done
echo "sanitizer stage: ${SECONDS} s, status $status"
exit "$status"
