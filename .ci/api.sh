#!/usr/bin/env bash
# CI stage: the public library as its users get it. Builds it (with debug
# information, for the ABI check), installs it into a prefix that is then
# moved elsewhere (everything must be relocatable), and there:
#   1. examples/list_vars.c built through pkg-config, shared and --static,
#      and through the separate CMake project examples/cmake (find_package),
#      each run on examples/SAMPLE.MEM;
#   2. libkalvo.so.1 exports only kalvo_* names (nm -D), each at the version
#      node that kalvo.map names it in, none by wildcard, every KALVO_API
#      function of kalvo.h, none moved between nodes since the baseline, any
#      addition in a new node with a minor version bump, and libkalvo1's
#      symbols file in step with the map (abi/check_nodes.sh);
#   3. a program built from the header of this version that calls only 1.0
#      functions (examples/list_vars.c) binds only KALVO_1.0 symbols, so it
#      runs against every libkalvo.so.1 since 1.1.0 and against this one; a
#      program that calls a 1.2 function binds it at KALVO_1.2 and runs;
#   4. its ABI against the released one in abi/libkalvo.so.1.abi (abidiff
#      with the public header): any change but an addition fails, and an
#      addition asks for the baseline to be updated (abi/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

tools/prerequisites.sh install build api

fail() {
  echo "api.sh: FAIL: $*" >&2
  exit 1
}

build=$src/build-api
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$tmp/installed" >/dev/null
mv "$tmp/installed" "$tmp/moved"
prefix=$tmp/moved
libdir=$(dirname "$(find "$prefix" -name kalvo.pc -path '*/pkgconfig/*')")
libdir=${libdir%/pkgconfig}
[ -f "$libdir/libkalvo.so.1" ] || fail "no libkalvo.so.1 beside the .pc in $libdir"

cat >"$tmp/expected" <<'LISTING'
TOTAL N 10 2 123.45
CUSTNAME C 20 0 Smith & Co
ACTIVE L 1 0 true
DUEDATE D 8 0 1990-01-01
LISTING

# check NAME BINARY: runs it on the bundled example and compares.
check() {
  LD_LIBRARY_PATH=$libdir "$2" examples/SAMPLE.MEM >"$tmp/out" || fail "$1 exited $?"
  diff -u "$tmp/expected" "$tmp/out" || fail "$1 printed other than expected"
  echo "api.sh: ok   $1"
}
# linked NAME BINARY shared|static: how it is linked.
linked() {
  if [ "$3" = shared ]; then
    LD_LIBRARY_PATH=$libdir ldd "$2" | grep -q "libkalvo.so.1 => $libdir/libkalvo.so.1" ||
      fail "$1 does not load $libdir/libkalvo.so.1"
  elif readelf -d "$2" | grep -q 'libkalvo'; then
    fail "$1 needs libkalvo.so, though linked statically"
  fi
}

# 1. pkg-config, from the moved prefix.
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion kalvo)" = "$(sed -n 's/^project(kalvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
  fail "pkg-config --modversion kalvo is $(pkg-config --modversion kalvo)"
flags=(-std=c99 -pedantic -Wall -Wextra -Werror)
# shellcheck disable=SC2046
cc "${flags[@]}" examples/list_vars.c $(pkg-config --cflags --libs kalvo) -o "$tmp/lv-pc"
linked pkg-config "$tmp/lv-pc" shared
check pkg-config "$tmp/lv-pc"
# shellcheck disable=SC2046
cc "${flags[@]}" -static examples/list_vars.c $(pkg-config --static --cflags --libs kalvo) -o "$tmp/lv-pc-static"
file "$tmp/lv-pc-static" | grep -q 'statically linked' || fail "pkg-config --static: not a static binary"
check pkg-config-static "$tmp/lv-pc-static"

# The CMake package, from the moved prefix.
cmake -S examples/cmake -B "$tmp/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tmp/cmake" >/dev/null
linked find_package "$tmp/cmake/list_vars" shared
check find_package "$tmp/cmake/list_vars"
linked find_package-static "$tmp/cmake/list_vars_static" static
check find_package-static "$tmp/cmake/list_vars_static"
# A version beyond this major one is refused.
mkdir -p "$tmp/v2"
printf 'cmake_minimum_required(VERSION 3.16)\nproject(v LANGUAGES C)\nfind_package(kalvo 2 CONFIG REQUIRED)\n' \
  >"$tmp/v2/CMakeLists.txt"
if cmake -S "$tmp/v2" -B "$tmp/v2/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
  fail "find_package(kalvo 2) accepted version 1"
fi
echo "api.sh: ok   find_package(kalvo 2) is refused"

# 2. Only kalvo_* names.
so=$(readlink -f "$libdir/libkalvo.so.1")
others=$(nm -D --defined-only "$so" | awk '$3 !~ /^kalvo_/ && $2 != "A" { print $3 }')
[ -z "$others" ] || fail "libkalvo.so.1 exports other names: $others"
[ "$(readelf -d "$so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')" = libkalvo.so.1 ] ||
  fail "the soname is not libkalvo.so.1"
echo "api.sh: ok   exports: $(nm -D --defined-only "$so" | grep -c ' T kalvo_') kalvo_* functions and nothing else"
bash abi/check_nodes.sh "$so" || fail "the symbol versions are not as kalvo.map, the baseline and the symbols file want"

# 3. What a program binds. bound BINARY: the kalvo_* functions it takes from
# the library, as NAME@NODE.
bound() {
  readelf --dyn-syms -W "$1" | awk '$7 == "UND" && $8 ~ /^kalvo_/ { print $8 }' | sort
}
later=$(bound "$tmp/lv-pc" | grep -v '@KALVO_1\.0$' || true)
[ -z "$later" ] || fail "list_vars, which calls only 1.0 functions, binds $later"
[ -n "$(bound "$tmp/lv-pc")" ] || fail "list_vars binds no kalvo_* function"
echo "api.sh: ok   list_vars binds only KALVO_1.0: $(bound "$tmp/lv-pc" | wc -l) functions"
# shellcheck disable=SC2046
cc "${flags[@]}" abi/uses_1_2.c $(pkg-config --cflags --libs kalvo) -o "$tmp/uses-1.2"
bound "$tmp/uses-1.2" | grep -qx 'kalvo_date_text@KALVO_1.2' || fail "uses_1_2 binds $(bound "$tmp/uses-1.2")"
[ "$(LD_LIBRARY_PATH=$libdir "$tmp/uses-1.2")" = 01-01-1990 ] || fail "uses_1_2 printed other than 01-01-1990"
echo "api.sh: ok   a program that calls kalvo_date_text binds it at KALVO_1.2 and runs"

# 4. The ABI against the released baseline. abidiff's status is a bit
# mask: 1 an error, 2 a usage error, 4 a change, 8 an incompatible change
# (a removed function). Leaving added functions out (--no-added-syms), any
# change at all fails: abidiff calls a changed parameter or return type a
# change, not an incompatible one, yet it breaks callers. With them, a
# change is a compatible addition: the baseline is to be updated.
abi() {
  abidiff "$@" --hd1 libkalvo/include --hd2 libkalvo/include abi/libkalvo.so.1.abi \
    "$build/libkalvo/libkalvo.so.1" >"$tmp/abidiff.txt" 2>&1
}
rc=0
abi --no-added-syms || rc=$?
if [ "$rc" -ne 0 ]; then
  cat "$tmp/abidiff.txt"
  fail "abidiff: the ABI is not compatible with abi/libkalvo.so.1.abi (status $rc)"
fi
rc=0
abi || rc=$?
if [ "$rc" -ne 0 ]; then
  cat "$tmp/abidiff.txt"
  [ "$rc" -eq 4 ] || fail "abidiff failed (status $rc)"
  echo "api.sh: note: functions were added: update abi/libkalvo.so.1.abi (abi/README.md)"
fi
echo "api.sh: ok   abidiff against abi/libkalvo.so.1.abi"
echo "api.sh: all checks passed"
