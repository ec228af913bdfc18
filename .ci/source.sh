#!/usr/bin/env bash
# CI stage: the source tarball, and reproducible builds. Expects dist/ from
# .ci/release.sh (runs it when dist/ is empty).
#   1. The tarball holds the tracked files (when this is a git checkout) and
#      SOURCE_DATE_EPOCH, under kalvo-VERSION/, owners 0/0, dated that epoch;
#      no .git, no build output.
#   2. Unpacked into a folder with no .git, with a `git` first on PATH that
#      fails (as in a tree without git), the README's two Quick start
#      commands run there: the listing of the example, then every test.
#   3. That second build, in another folder and later, packs the same bytes
#      as dist/: the .deb and the .tar.gz from the test build's folder, the
#      source tarball again, and the Windows zip from a second cross build.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
started=$SECONDS
# As in release.sh: CPack's .deb takes the modes of its folders from it.
umask 022

fail() {
  echo "source.sh: FAIL: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(kalvo VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() line of CMakeLists.txt"
arch=$(dpkg --print-architecture)
name=kalvo-$version
tarball=$src/dist/$name.tar.gz
[ -f "$tarball" ] || bash .ci/release.sh
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not check"

tmp=$(mktemp -d /tmp/kalvo-source-XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# 1. What the tarball holds.
epoch=$(tar -xzOf "$tarball" "$name/SOURCE_DATE_EPOCH")
[[ $epoch =~ ^[0-9]+$ ]] || fail "the tarball records no SOURCE_DATE_EPOCH"
if git rev-parse --show-toplevel >/dev/null 2>&1; then
  [ "$epoch" = "$(git log -1 --format=%ct)" ] || fail "SOURCE_DATE_EPOCH $epoch is not the last commit's time"
  tar -tzf "$tarball" | grep -v '/$' | LC_ALL=C sort >"$tmp/files"
  { git ls-files | sed "s|^|$name/|"; echo "$name/SOURCE_DATE_EPOCH"; } | LC_ALL=C sort |
    diff -u - "$tmp/files" || fail "the tarball holds other files than git tracks"
fi
if tar -tzf "$tarball" | grep -E "/\.git(/|\$)|^$name/(build[^/]*|dist|Testing)/" ||
  tar -tzf "$tarball" | grep -v "^$name/"; then
  fail "the tarball holds version control or build output, or files outside $name/"
fi
day=$(TZ=UTC LC_ALL=C date -d "@$epoch" '+%Y-%m-%d %H:%M')
if TZ=UTC tar -tvzf "$tarball" | grep -v " 0/0 .* $day "; then
  fail "the tarball has entries not owned by 0/0 or not dated $day UTC"
fi
echo "source.sh: the tarball holds the sources only, dated $day UTC"

# 2. The README's Quick start, in a tree without git.
mkdir -p "$tmp/elsewhere" "$tmp/nogit"
tar -xzf "$tarball" -C "$tmp/elsewhere"
tree=$tmp/elsewhere/$name
printf '#!/bin/sh\necho "git $*" >>"%s"\nexit 1\n' "$tmp/git-calls" >"$tmp/nogit/git"
chmod +x "$tmp/nogit/git"
export PATH=$tmp/nogit:$PATH GIT_CEILING_DIRECTORIES=$tmp
awk '/^## / { quick = ($0 == "## Quick start") } quick && /^```/ { inside = !inside; next }
     quick && inside' README.md >"$tmp/commands"
[ "$(wc -l <"$tmp/commands")" = 2 ] || { cat "$tmp/commands"; fail "the README's Quick start has not two commands"; }
mapfile -t commands <"$tmp/commands"
echo "source.sh: running in $tree: ${commands[0]}"
(cd "$tree" && bash -euo pipefail -c "${commands[0]}") >"$tmp/quick.out" || fail "the Quick start command failed"
cat "$tmp/quick.out"
grep -qx '\*\* EXAMPLES/SAMPLE.MEM \*\*' "$tmp/quick.out" || fail "the Quick start command listed no example"
echo "source.sh: running in $tree: ${commands[1]}"
(cd "$tree" && bash -euo pipefail -c "${commands[1]}") || fail "the every-test command failed"
echo "source.sh: the README's commands work in the unpacked tarball after $((SECONDS - started)) s"

# 3. The same bytes again. The test build's folder packs the programs it has
# built (the tests do not change them), and the Windows programs are built a
# second time.
(cd "$tree/build" && cpack && cpack --config CPackSourceConfig.cmake) >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack failed in the unpacked tree"; }
simdjson=$(bash "$tree/.ci/simdjson_source.sh")
(cd "$tree" && cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DKALVO_SIMDJSON_SOURCE="$simdjson" &&
  cmake --build build-win -j "$(nproc)" && cd build-win && cpack) >"$tmp/win.log" 2>&1 ||
  { cat "$tmp/win.log"; fail "the Windows build failed in the unpacked tree"; }
different=0
for f in "kalvo_${version}_$arch.deb" "libkalvo1_${version}_$arch.deb" \
  "libkalvo-dev_${version}_$arch.deb" "kalvo-$version-Linux.tar.gz" "$name.tar.gz" \
  "build-win/kalvo-$version-win64.zip"; do
  again=$tree/build/$f
  [[ $f != build-win/* ]] || again=$tree/$f
  if cmp "$src/dist/${f#build-win/}" "$again"; then
    echo "source.sh: same bytes: ${f#build-win/}"
  else
    different=1
  fi
done
[ "$different" = 0 ] || fail "a second build gave other bytes (see cmp above)"
if [ -s "$tmp/git-calls" ]; then
  echo "source.sh: the build asked git (which failed, as it should here), and did without:"
  sort "$tmp/git-calls" | uniq -c
fi
echo "source.sh: stage took $((SECONDS - started)) s"
