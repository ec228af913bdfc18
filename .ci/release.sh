#!/usr/bin/env bash
# Builds every release artifact into dist/ and writes dist/SHA256SUMS:
#   kalvo_VERSION_ARCH.deb         Debian package of the programs (build-release/)
#   libkalvo1_VERSION_ARCH.deb     the shared library
#   libkalvo-dev_VERSION_ARCH.deb  its header, static library, CMake and pkg-config files
#   python3-kalvo_VERSION_ARCH.deb the Python module
#   kalvo-VERSION-Linux.tar.gz     the files of all three under bin/, include/, lib/, share/
#   kalvo-VERSION-win64.zip        the Windows programs and kalvo-1.dll (build-win/, MinGW-w64;
#                                  kalvo-import's simdjson from Debian's source,
#                                  .ci/simdjson_source.sh)
#   kalvo-VERSION.tar.gz           the sources
# Each program named with kalvo_program() is in each package. The archives'
# times are SOURCE_DATE_EPOCH: the caller's, else the last commit's, else (in
# a tree unpacked from the source tarball) the one the tarball carries; so
# the same commit gives the same bytes wherever and whenever it is built.
# Check the sums with: (cd dist && sha256sum -c SHA256SUMS)
#
# KALVO_RELEASE_BUILD=dir packs from that native build folder instead of
# build-release/ (CI passes the test build's folder, whose programs are the
# same bytes); a folder already configured keeps its settings, but must be a
# Release build.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
# CPack's .deb takes the modes of the folders it makes from the umask.
umask 022

tools/prerequisites.sh install build release

fail() {
  echo "release.sh: FAIL: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(kalvo VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() line of CMakeLists.txt"
arch=$(dpkg --print-architecture)
jobs=$(nproc)

# The native packages and the source tarball.
native=${KALVO_RELEASE_BUILD:-build-release}
if [ -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native"
  grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$native/CMakeCache.txt" ||
    fail "$native is not a Release build"
else
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DKALVO_BUILD_TESTS=OFF
fi
cmake --build "$native" -j "$jobs"
(cd "$native" && cpack && cpack --config CPackSourceConfig.cmake)

# The Windows zip, with every program of the .deb.
simdjson=$(bash .ci/simdjson_source.sh)
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DKALVO_SIMDJSON_SOURCE="$simdjson"
cmake --build build-win -j "$jobs"
cmp -s "$native/programs.txt" build-win/programs.txt ||
  fail "the Windows build has other programs ($(tr '\n' ' ' <build-win/programs.txt)) than $native ($(tr '\n' ' ' <"$native/programs.txt"))"
(cd build-win && cpack)

artifacts=(
  "$native/kalvo_${version}_$arch.deb"
  "$native/libkalvo1_${version}_$arch.deb"
  "$native/libkalvo-dev_${version}_$arch.deb"
  "$native/python3-kalvo_${version}_$arch.deb"
  "$native/kalvo-$version-Linux.tar.gz"
  "build-win/kalvo-$version-win64.zip"
  "$native/kalvo-$version.tar.gz"
)
rm -rf dist
mkdir dist
for f in "${artifacts[@]}"; do
  [ -f "$f" ] || fail "cpack made no $f"
  cp "$f" dist/
done
(cd dist && LC_ALL=C sha256sum -- *.deb *.tar.gz *.zip | LC_ALL=C sort -k 2 >SHA256SUMS)
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not check"
cat dist/SHA256SUMS
# The README's release table names exactly these files.
bash .ci/release_table.sh dist "$version" "$arch"
ls -l dist
echo "release.sh: dist/ ready after $((SECONDS - started)) s"
