#!/usr/bin/env bash
# CI stage for other hosts: s390x (big-endian, 64-bit) and i686 (32-bit,
# x87 floating point). For each, with Debian's cross compiler:
#   1. GoogleTest built for the host from Debian's sources (/usr/src/googletest);
#   2. the whole project built for the host, and every CTest test run under
#      qemu-user (CMAKE_CROSSCOMPILING_EMULATOR; the tests run the programs
#      they test through it as well);
#   3. the listings of the bundled examples and of the files make_sweep
#      writes, compared byte for byte (with standard error and exit status)
#      with the native build's.
# The tests get glibc's iconv modules from each host's libc6 package (see
# below). The native kalvo and make_sweep come from build/ when .ci/run has
# built them there, or are built here. Build folders: build-cross/HOST/.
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

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v make >/dev/null || need+=(make)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
for host in "${hosts[@]}"; do
  command -v "$host-linux-gnu-g++" >/dev/null || need+=("g++-$host-linux-gnu")
done
qemu_of() { [ "$1" = i686 ] && echo qemu-i386 || echo "qemu-$1"; }
for host in "${hosts[@]}"; do
  q=$(qemu_of "$host")
  if ! command -v "$q" >/dev/null && ! command -v "$q-static" >/dev/null; then
    need+=(qemu-user)
    break
  fi
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
fi
took "packages${need[*]:+ (installed ${need[*]})}"

# The native reference.
native=$src/build
if [ ! -x "$native/bin/kalvo" ] || [ ! -x "$native/make_sweep" ]; then
  native=$src/build-cross/native
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DKALVO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$native" -j "$jobs" --target kalvo make_sweep >/dev/null
  took "native kalvo and make_sweep"
fi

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
set_dir=$tmp/set
mkdir -p "$set_dir"
"$native/make_sweep" "$set_dir"
cp examples/*.MEM "$set_dir/"

# The runs whose output is compared: each file alone, several at once, a
# wildcard, a missing name and no name at all.
runs=()
for f in "$set_dir"/*.MEM; do runs+=("$(basename "$f")"); done
runs+=("SAMPLE ALLTYPES NUMBERS" "*.MEM" "small?.mem" "NOSUCH SAMPLE" "")

# listing DIR KALVO [LAUNCHER]: every run of runs, output, errors and status
# one after another in DIR/N.out, DIR/N.err and DIR/N.status.
listing() {
  local out=$1 kalvo=$2 launcher=${3:-} i=0 rc
  mkdir -p "$out"
  for args in "${runs[@]}"; do
    rc=0
    # The words of a run split at blanks; a wildcard reaches kalvo unexpanded.
    (cd "$set_dir" && set -f && $launcher "$kalvo" $args) >"$out/$i.out" 2>"$out/$i.err" || rc=$?
    echo "$rc" >"$out/$i.status"
    i=$((i + 1))
  done
}
listing "$tmp/native" "$native/bin/kalvo"
took "the native listings ($(cat "$tmp"/native/*.out | wc -c) bytes)"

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
    >/dev/null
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
  # The tests and the programs they run find iconv's modules, and the
  # host's libc.so.6 that those load, in the unpacked libc6.
  triple=$("$host-linux-gnu-gcc" -dumpmachine | sed 's/^i686/i386/')
  runtime=$build/runtime
  export GCONV_PATH=$runtime/usr/lib/$triple/gconv LD_LIBRARY_PATH=$runtime/lib/$triple
  [ -d "$GCONV_PATH" ] || { echo "cross: $host: no $GCONV_PATH" >&2; exit 1; }
  rc=0
  ctest --test-dir "$build/kalvo" -j "$jobs" --output-on-failure --no-tests=error "${filter[@]}" \
    >"$build/ctest.log" 2>&1 || rc=$?
  grep -E 'tests passed|tests failed|\((Skipped|Failed)\)' "$build/ctest.log" | sed "s/^/cross: $host: /"
  if [ "$rc" != 0 ]; then
    cat "$build/ctest.log" >&2
    status=1
  fi
  unset GCONV_PATH LD_LIBRARY_PATH
  took "$host: ctest under $(basename "$emulator")"

  listing "$tmp/$host" "$build/kalvo/bin/kalvo" "$emulator"
  i=0
  differ=0
  for args in "${runs[@]}"; do
    for part in out err status; do
      if ! cmp -s "$tmp/native/$i.$part" "$tmp/$host/$i.$part"; then
        echo "cross: $host: \`kalvo $args\`: $part differs from the native build's:" >&2
        diff "$tmp/native/$i.$part" "$tmp/$host/$i.$part" | head -n 20 >&2 || true
        differ=1
      fi
    done
    i=$((i + 1))
  done
  if [ "$differ" = 0 ]; then
    echo "cross: $host: ${#runs[@]} listings byte-identical to the native build's"
  else
    status=1
  fi
  took "$host: listings compared"
done

echo "cross: stage took $((SECONDS - started)) s, status $status"
exit "$status"
