#!/usr/bin/env bash
# CI stage for other hosts: s390x (big-endian, 64-bit) and i686 (32-bit,
# x87 floating point). For each, with Debian's cross compiler:
#   1. GoogleTest built for the host from Debian's sources (/usr/src/googletest);
#   2. the whole project built for the host (kalvo-import with simdjson from
#      Debian's source, .ci/simdjson_source.sh), and every CTest test run under
#      qemu-user (CMAKE_CROSSCOMPILING_EMULATOR; the tests run the programs
#      they test through it as well);
#   3. what kalvo and kalvo-export make of the bundled examples and of the
#      files make_sweep writes, compared byte for byte (with standard error
#      and exit status) with the native build's.
# The tests get glibc's iconv modules from each host's libc6 package (see
# below). The native programs and make_sweep come from build/ when .ci/run
# has built them there, or are built here. Build folders: build-cross/HOST/.
#   KALVO_CROSS_HOSTS  the hosts (default "s390x i686")
#   KALVO_CROSS_JOBS   parallel jobs for building and testing (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
started=$SECONDS
mark=$SECONDS
hosts=(${KALVO_CROSS_HOSTS:-s390x i686})
jobs=${KALVO_CROSS_JOBS:-2}

# took WHAT: how long the step since the last one took.
took() {
  printf 'cross: %-52s %4d s\n' "$1" $((SECONDS - mark))
  mark=$SECONDS
}

# Tests left out under qemu-user, by name, each with its reason, one a line:
#   excluded=(
#     Suite.Name  # why it cannot run under qemu-user
#   )
# Every test runs there today, so none is left out.
excluded=()

tools/prerequisites.sh install build cross
took "packages"

# The programs whose output is compared: kalvo, and kalvo-export where the
# tree has it.
programs=(kalvo)
[ -f kalvo-export/CMakeLists.txt ] && programs+=(kalvo-export)

# The native reference.
native=$src/build
for p in "${programs[@]/#/bin/}" make_sweep; do
  [ -x "$native/$p" ] && continue
  native=$src/build-cross/native
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DKALVO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$native" -j "$jobs" --target "${programs[@]}" make_sweep >/dev/null
  took "native ${programs[*]} and make_sweep"
  break
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The programs are linked statically, but glibc's iconv still loads its
# conversion modules (gconv, every code page but UTF-8 and ASCII) at run
# time, and Debian's cross libraries leave them out. Each host's own libc6
# package has them: it is fetched with a private package list, so that this
# machine's package set and architectures stay as they are, and unpacked
# into build-cross/HOST/runtime.
arch_of() { case $1 in i686) echo i386 ;; *) echo "$1" ;; esac; }
apt_dir=$src/build-cross/apt
apt_opts=(-o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1)
for host in "${hosts[@]}"; do apt_opts+=(-o "APT::Architectures::=$(arch_of "$host")"); done
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/debs"
# apt_private ARGS...: apt-get with the private list, its output kept for a failure.
apt_private() {
  (cd "$apt_dir/debs" && apt-get "${apt_opts[@]}" "$@") >"$apt_dir/apt.log" 2>&1 ||
    { cat "$apt_dir/apt.log" >&2; exit 1; }
}
apt_private update
for host in "${hosts[@]}"; do
  rm -rf "$apt_dir/debs"/*.deb "$src/build-cross/$host/runtime"
  apt_private download "libc6:$(arch_of "$host")"
  mkdir -p "$src/build-cross/$host"
  dpkg-deb -x "$apt_dir/debs"/libc6_*.deb "$src/build-cross/$host/runtime"
done
took "the hosts' libc6 (iconv modules)"

# The files compared: the bundled examples and make_sweep's.
set_dir=$tmp/set
mkdir -p "$set_dir"
"$native/make_sweep" "$set_dir"
cp examples/*.MEM "$set_dir/"

# The runs whose output is compared, each a program and its words: every
# file alone, several at once, a wildcard, a missing name and no name at
# all; kalvo-export in each format and through two more code pages.
runs=()
for f in "$set_dir"/*.MEM; do runs+=("kalvo $(basename "$f")"); done
runs+=("kalvo SAMPLE ALLTYPES NUMBERS" "kalvo *.MEM" "kalvo small?.mem" "kalvo NOSUCH SAMPLE" "kalvo")
if [[ " ${programs[*]} " == *" kalvo-export "* ]]; then
  for format in json jsonl csv sql; do runs+=("kalvo-export --format=$format *.MEM"); done
  runs+=("kalvo-export --encoding=CP850 RECORDS ALLTYPES"
    "kalvo-export --encoding=ISO-8859-1 --format=csv RECORDS ALLTYPES"
    "kalvo-export NOSUCH SAMPLE" "kalvo-export")
fi

# listing DIR BINDIR [LAUNCHER]: every run of runs with the programs in
# BINDIR, its output, errors and status in DIR/N.out, DIR/N.err, DIR/N.status.
listing() {
  local out=$1 bin=$2 launcher=${3:-} i=0 rc program words
  mkdir -p "$out"
  for run in "${runs[@]}"; do
    rc=0
    read -r program words <<<"$run"
    # The words split at blanks; a wildcard reaches the program unexpanded.
    (cd "$set_dir" && set -f && $launcher "$bin/$program" $words) >"$out/$i.out" 2>"$out/$i.err" ||
      rc=$?
    echo "$rc" >"$out/$i.status"
    i=$((i + 1))
  done
}
listing "$tmp/native" "$native/bin"
took "the native outputs (${#runs[@]} runs, $(cat "$tmp"/native/*.out | wc -c) bytes)"

# kalvo-import's simdjson, which Debian has no cross package of, from
# Debian's source (as the Windows build has it).
simdjson=$(bash .ci/simdjson_source.sh)
took "simdjson's source"

status=0
for host in "${hosts[@]}"; do
  build=$src/build-cross/$host
  toolchain=$src/cmake/$host-linux-gnu.cmake

  # GoogleTest, built with the project's toolchain file for this host.
  cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
    -DCMAKE_INSTALL_PREFIX="$build/gtest" >/dev/null
  cmake --build "$build/googletest" -j "$jobs" >/dev/null
  cmake --install "$build/googletest" >/dev/null
  took "$host: GoogleTest"

  # Header-only packages serve every host as they are, but a cross build
  # looks for packages under the host's root alone, and must not be handed
  # the build machine's whole /usr/include. Each one installed here is given
  # a root of its own that holds nothing else.
  packages=()
  for p in nlohmann_json:nlohmann; do
    name=${p%%:*} headers=${p#*:}
    [ -f "/usr/share/cmake/$name/${name}Config.cmake" ] && [ -d "/usr/include/$headers" ] || continue
    root=$build/header-only/$name
    rm -rf "$root"
    mkdir -p "$root/include" "$root/share/cmake"
    ln -s "/usr/include/$headers" "$root/include/$headers"
    cp -r "/usr/share/cmake/$name" "$root/share/cmake/"
    packages+=("-D${name}_DIR=$root/share/cmake/$name")
  done

  # A package offered here that the project does not look for is no fault.
  cmake -S . -B "$build/kalvo" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DGTest_DIR="$build/gtest/lib/cmake/GTest" "${packages[@]}" \
    -DKALVO_SIMDJSON_SOURCE="$simdjson" >/dev/null
  emulator=$(sed -n 's/^KALVO_CROSS_EMULATOR:FILEPATH=//p' "$build/kalvo/CMakeCache.txt")
  if [ -z "$emulator" ] || [ ! -x "$emulator" ]; then
    echo "cross: $host: no qemu-user emulator found" >&2
    exit 1
  fi
  # Static glibc warns about getaddrinfo in GoogleTest's streaming
  # listener, which no test uses; the output is kept for a failure.
  if ! cmake --build "$build/kalvo" -j "$jobs" >"$build/build.log" 2>&1; then
    cat "$build/build.log" >&2
    exit 1
  fi
  took "$host: build"

  filter=()
  if [ ${#excluded[@]} -gt 0 ]; then
    filter=(-E "^($(IFS='|'; echo "${excluded[*]}"))\$")
  fi
  # The tests and the programs find iconv's modules, and the host's
  # libc.so.6 that those load, in the unpacked libc6.
  triple=$("$host-linux-gnu-gcc" -dumpmachine | sed 's/^i686/i386/')
  gconv=$build/runtime/usr/lib/$triple/gconv libs=$build/runtime/lib/$triple
  [ -d "$gconv" ] || { echo "cross: $host: no $gconv" >&2; exit 1; }
  rc=0
  GCONV_PATH=$gconv LD_LIBRARY_PATH=$libs \
    ctest --test-dir "$build/kalvo" -j "$jobs" --output-on-failure --no-tests=error "${filter[@]}" \
    >"$build/ctest.log" 2>&1 || rc=$?
  grep -E 'tests passed|tests failed|\((Skipped|Failed)\)' "$build/ctest.log" | sed "s/^/cross: $host: /"
  if [ "$rc" != 0 ]; then
    cat "$build/ctest.log" >&2
    status=1
  fi
  took "$host: ctest under $(basename "$emulator")"

  GCONV_PATH=$gconv LD_LIBRARY_PATH=$libs listing "$tmp/$host" "$build/kalvo/bin" "$emulator"
  i=0
  differ=0
  for run in "${runs[@]}"; do
    for part in out err status; do
      if ! cmp -s "$tmp/native/$i.$part" "$tmp/$host/$i.$part"; then
        echo "cross: $host: \`$run\`: $part differs from the native build's:" >&2
        diff "$tmp/native/$i.$part" "$tmp/$host/$i.$part" | head -n 20 >&2 || true
        differ=1
      fi
    done
    i=$((i + 1))
  done
  if [ "$differ" = 0 ]; then
    echo "cross: $host: the outputs of all ${#runs[@]} runs byte-identical to the native build's"
  else
    status=1
  fi
  took "$host: outputs compared"
done

echo "cross: stage took $((SECONDS - started)) s, status $status"
exit "$status"
