#!/usr/bin/env bash
# Debian's source of simdjson, for the builds whose target Debian has no
# simdjson package for: the MinGW-w64 cross build of .ci/release.sh,
# .ci/source.sh and .ci/windows.sh, which compiles kalvo-import's simdjson
# from it (cmake -DKALVO_SIMDJSON_SOURCE=DIR, kalvo-import/simdjson_source.cmake).
# Prints DIR, the unpacked source, on standard output.
#
# apt-get source fetches the .dsc and its tarballs from bookworm's source
# index, with a source list, lists and cache of its own: the machine's apt
# configuration stays as it is. apt checks the files against the index,
# whose signature it checks with the machine's Debian keys; their sha256 is
# also pinned below, so another upload of the same version is refused. The
# files are fetched once into KALVO_SIMDJSON_CACHE (default
# /var/cache/kalvo-ci, beside .ci/fresh.sh's root); each run checks them
# and unpacks with tar what the build uses (the amalgamated simdjson.h and
# simdjson.cpp, the licence, Debian's copyright file) into DIR there.
set -euo pipefail
cache=${KALVO_SIMDJSON_CACHE:-/var/cache/kalvo-ci}
version=3.0.1
revision=1
mirror="deb-src http://deb.debian.org/debian bookworm main"
dsc=simdjson_$version-$revision.dsc
orig=simdjson_$version.orig.tar.gz
debian=simdjson_$version-$revision.debian.tar.xz
orig_sha256=156b1bc5eb0561b2bd166b46d191fd3d95a3e709cc63761477d3b7aec2b6e9ed
sums="83aae46d3ab6729f8dffe0755e3e780f5052120bc9dadf012898b6c2fb9b574b  $dsc
$orig_sha256  $orig
e80e602a3e37211e841017af3c4e2cfa0b2894ad2a259de97dfd047ce8e4b008  $debian"

fail() {
  echo "simdjson_source: FAIL: $*" >&2
  exit 1
}

files=$cache/simdjson-$version-$revision
dir=$files/source
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kalvo-simdjson.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

if ! (cd "$files" 2>/dev/null && sha256sum --quiet -c - <<<"$sums" >/dev/null 2>&1); then
  echo "simdjson_source: fetching Debian's simdjson $version-$revision source" >&2
  apt=(-o "Dir::Etc::SourceList=$tmp/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$tmp/lists" -o "Dir::Cache=$tmp/cache")
  mkdir -p "$tmp/lists/partial" "$tmp/cache/archives/partial" "$tmp/download"
  echo "$mirror" >"$tmp/sources.list"
  # apt downloads as its own user where there is one.
  if id _apt >/dev/null 2>&1; then
    chmod 755 "$tmp"
    chown _apt "$tmp/download"
  fi
  apt-get "${apt[@]}" -qq update </dev/null >&2 || fail "apt-get update of $mirror"
  (cd "$tmp/download" && apt-get "${apt[@]}" -qq source --download-only "simdjson=$version-$revision") \
    </dev/null >&2 || fail "apt-get source simdjson=$version-$revision"
  (cd "$tmp/download" && sha256sum -c - <<<"$sums" >&2) ||
    fail "the fetched files are not the ones pinned here"
  mkdir -p "$cache"
  rm -rf "$files"
  rm -rf "$files.partial"
  mkdir "$files.partial"
  for f in "$dsc" "$orig" "$debian"; do cp "$tmp/download/$f" "$files.partial/"; done
  mv "$files.partial" "$files"
fi
# The .dsc names the tarball by the same sum (apt checked the .dsc itself
# against the signed index).
grep -q "^ $orig_sha256 [0-9]* $orig\$" "$files/$dsc" || fail "$dsc lists another $orig"
(cd "$files" && sha256sum --quiet -c - <<<"$sums" >&2) || fail "$files holds other files than pinned"

# The files that the build uses, unpacked afresh; the cached copy is
# replaced only when it differs, so that a build that has compiled it is not
# made to compile it again (tar keeps the tarball's times).
mkdir "$tmp/source"
tar -xzf "$files/$orig" -C "$tmp/source" --strip-components=1 \
  "simdjson-$version/LICENSE" "simdjson-$version/singleheader/simdjson.h" \
  "simdjson-$version/singleheader/simdjson.cpp"
tar -xJf "$files/$debian" -C "$tmp/source" debian/copyright
if ! diff -r "$tmp/source" "$dir" >/dev/null 2>&1; then
  rm -rf "$dir"
  mv "$tmp/source" "$dir"
fi
echo "$dir"
