#!/usr/bin/env bash
# The README's release table against a release folder: the first column of
# the table under "## Install", VERSION and ARCH put in, must name exactly
# the files in the folder, no more and no fewer; and the download block
# after it: its sha256sum line runs as it stands in the folder, and the .deb
# it installs is this release's. .ci/release.sh runs it on dist/ (the
# package stage installs that .deb with dpkg).
#   .ci/release_table.sh DIST VERSION ARCH
set -euo pipefail
[ $# = 3 ] || { echo "usage: $0 DIST VERSION ARCH" >&2; exit 2; }
dist=$1 version=$2 arch=$3
readme=$(dirname "$0")/../README.md

fail() {
  echo "release_table: FAIL: $*" >&2
  exit 1
}

table=$(mktemp) files=$(mktemp)
trap 'rm -f "$table" "$files"' EXIT

# The table's rows: | `NAME` | what it is |
awk '
  /^## / { install = ($0 == "## Install") }
  install && /^\| `[^`]*` \|/ { split($0, cell, "`"); print cell[2] }' "$readme" |
  sed "s/VERSION/$version/g; s/ARCH/$arch/g" | LC_ALL=C sort >"$table"
[ -s "$table" ] || fail "README.md: no release table under ## Install"
(cd "$dist" && find . -mindepth 1 -maxdepth 1 -printf '%f\n') | LC_ALL=C sort >"$files"
if ! cmp -s "$table" "$files"; then
  echo "release_table: README's table (<) against $dist (>):" >&2
  diff "$table" "$files" >&2 || true
  fail "the README's release table does not name exactly the files in $dist"
fi
echo "release_table: the README's table names the $(wc -l <"$files") files in $dist"

# The plain block after "Check a download": a sha256sum line and an install.
block=$(awk '
  /^## / { install = ($0 == "## Install") }
  install && /^Check a download/ { seen = 1 }
  seen && /^```/ { if (inside) exit; inside = 1; next }
  inside { print }' "$readme")
check=$(printf '%s\n' "$block" | grep '^sha256sum ' | sed 's/ *#.*//') ||
  fail "README.md: no sha256sum line in the download block"
(cd "$dist" && bash -e -o pipefail -c "$check" >/dev/null) ||
  fail "the README's '$check' fails in $dist"
deb=kalvo_${version}_${arch}.deb
printf '%s\n' "$block" | grep -q "apt install \./$deb " ||
  fail "the README's download block does not install ./$deb"
echo "release_table: the README's download block checks $dist and installs $deb"
