#!/usr/bin/env bash
# abi/update.sh [BUILD]: makes this version's libkalvo.so.1 the ABI
# baseline, once per release (abi/README.md). Builds the library with debug
# information in BUILD (default build-api, the folder .ci/api.sh uses),
# checks it against the baseline it replaces (its symbol versions, and
# abidiff without additions: only additions may pass), then writes
# abi/libkalvo.so.1.abi with abidw and abi/baseline-version with the
# version in project().
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-api}

fail() {
  echo "update.sh: FAIL: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(kalvo VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() line of CMakeLists.txt"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kalvo_shared >/dev/null
so=$build/libkalvo/libkalvo.so.1

bash abi/check_nodes.sh "$so" || fail "the symbol versions do not pass against the old baseline"
status=0
abidiff --no-added-syms --hd1 libkalvo/include --hd2 libkalvo/include abi/libkalvo.so.1.abi "$so" ||
  status=$?
[ "$status" = 0 ] || fail "abidiff: $so is not compatible with abi/libkalvo.so.1.abi (status $status)"

abidw --headers-dir libkalvo/include --drop-private-types --no-corpus-path \
  --out-file abi/libkalvo.so.1.abi "$so"
echo "$version" >abi/baseline-version
echo "update.sh: abi/libkalvo.so.1.abi is now the ABI of $version ($(grep -c '<elf-symbol ' abi/libkalvo.so.1.abi) symbols)"
