#!/usr/bin/env bash
# CI stage: the manual page, `cmake --install` and the packages. Builds
# kalvo (Release) in build-package/, lints and renders the page, checks that
# its EXAMPLES are what kalvo really prints, makes the .deb and .tar.gz with
# cpack, inspects them, and runs the kalvo each of them and a fresh install
# prefix hold.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
command -v mandoc >/dev/null || need+=(mandoc)
command -v groff >/dev/null || need+=(groff-base)
command -v man >/dev/null || need+=(man-db)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v file >/dev/null || need+=(file)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
fi

fail() {
  echo "package.sh: FAIL: $*" >&2
  exit 1
}

export LC_ALL=C.UTF-8 MANWIDTH=80
version=$(sed -n 's/^project(kalvo VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() line of CMakeLists.txt"
arch=$(dpkg --print-architecture)
build=$src/build-package
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# What kalvo prints for the bundled example.
cat >"$tmp/sample.expected" <<'LISTING'
** EXAMPLES/SAMPLE.MEM **
TOTAL       N   10    2  123.450000
CUSTNAME    C   20    0  Smith & Co
ACTIVE      L    1    0  .T.
DUEDATE     D    8    0  01-01-1990
LISTING

# check_listing KALVO: runs that kalvo on the example from the source folder.
check_listing() {
  (cd "$src" && "$1" examples/SAMPLE.MEM) >"$tmp/sample.out" ||
    fail "$1 examples/SAMPLE.MEM exited $?"
  diff -u "$tmp/sample.expected" "$tmp/sample.out" || fail "$1 listed the example wrongly"
}

# check_page PAGE: man renders it, preprocessed (tables), with the version.
check_page() {
  man -l "$1" >"$tmp/page.txt" 2>"$tmp/page.err" || fail "man -l $1 exited $?"
  [ ! -s "$tmp/page.err" ] || { cat "$tmp/page.err"; fail "man -l $1 complained"; }
  for heading in NAME SYNOPSIS DESCRIPTION 'FILE FORMAT' 'EXIT STATUS' EXAMPLES NOTES; do
    grep -q "^$heading\$" "$tmp/page.txt" || fail "$1 renders without the $heading section"
  done
  grep -q "kalvo $version" "$tmp/page.txt" || fail "$1 renders without kalvo $version"
  if grep -n 'T{\|T}\|@PROJECT_VERSION@\|^\.' "$tmp/page.txt"; then
    fail "$1 renders with roff source left in it"
  fi
}

# check_examples BINDIR: each .EX block of the page is "$ command" and its
# output; the command, run in the source folder with that kalvo, must print it.
check_examples() {
  local n=0 block cmd
  rm -f "$tmp"/example.*
  awk -v dir="$tmp" '
    /^\.EX$/ { n++; inside = 1; next }
    /^\.EE$/ { inside = 0; next }
    inside { print > (dir "/example." n) }
  ' "$src/kalvo/kalvo.1.in"
  for block in "$tmp"/example.*; do
    n=$((n + 1))
    # The page writes - as \-, ' as \(aq and \ as \e; \& is a zero-width mark.
    sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\&//g' -e 's/\\e/\\/g' "$block" >"$block.text"
    if grep -n '\\' "$block.text"; then fail "example $n holds an escape this check does not know"; fi
    cmd=$(head -n 1 "$block.text")
    [[ $cmd == '$ '* ]] || fail "example $n does not start with a \$ command line"
    tail -n +2 "$block.text" >"$block.expected"
    (cd "$src" && PATH="$1:$PATH" bash -c "${cmd#\$ }") >"$block.out" 2>&1 || true
    diff -u "$block.expected" "$block.out" || fail "example $n of the page is not what \`${cmd#\$ }\` prints"
  done
  [ "$n" -gt 0 ] || fail "the page has no examples"
  echo "package.sh: the page's $n examples match the program's output"
}

# check_files ROOT EXPECTED...: ROOT holds exactly these files.
check_files() {
  local root=$1
  shift
  (cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$tmp/files.out"
  printf '%s\n' "$@" | LC_ALL=C sort >"$tmp/files.expected"
  diff -u "$tmp/files.expected" "$tmp/files.out" || fail "$root holds other files than expected"
}

rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVO_BUILD_TESTS=OFF
cmake --build "$build" -j --target kalvo

# The manual page, as configured with the version.
page=$build/kalvo.1
grep -q "\"kalvo $version\"" "$page" || fail "$page does not carry version $version"
lint=$(mandoc -T lint -W style "$page" 2>&1) || { echo "$lint"; fail "mandoc -T lint failed"; }
[ -z "$lint" ] || { echo "$lint"; fail "mandoc -T lint has messages"; }
lint=$(groff -t -man -ww -z "$page" 2>&1) || { echo "$lint"; fail "groff -ww -z failed"; }
[ -z "$lint" ] || { echo "$lint"; fail "groff -ww -z has warnings"; }
check_page "$page"
echo "package.sh: the page lints clean (mandoc -T lint -W style, groff -ww -z) and renders"

# The packages.
(cd "$build" && cpack)
deb=$build/kalvo_${version}_$arch.deb
tgz=$build/kalvo-$version-Linux.tar.gz
[ -f "$deb" ] || fail "cpack made no $deb"
[ -f "$tgz" ] || fail "cpack made no $tgz"

dpkg-deb --info "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kalvo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not Name <address>"
[[ $(field Depends) == *'libc6 ('* ]] || fail "Depends '$(field Depends)' lacks libc6: dpkg-shlibdeps did not run"
description=$(field Description)
[ -n "$(head -n 1 <<<"$description")" ] || fail "the Description has no summary"
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "the Description has no long description"

dpkg-deb --contents "$deb" | tee "$tmp/contents"
awk '$1 !~ /^d/ { print $1, $6 }' "$tmp/contents" >"$tmp/contents.files"
printf '%s\n' '-rwxr-xr-x ./usr/bin/kalvo' '-rw-r--r-- ./usr/share/man/man1/kalvo.1' |
  diff -u - "$tmp/contents.files" || fail "the .deb holds other files than kalvo and its page"

dpkg-deb -x "$deb" "$tmp/deb-root"
file "$tmp/deb-root/usr/bin/kalvo" | grep -q 'ELF.*, stripped' || fail "the .deb's kalvo is not a stripped ELF binary"
check_listing "$tmp/deb-root/usr/bin/kalvo"
check_page "$tmp/deb-root/usr/share/man/man1/kalvo.1"
echo "package.sh: the .deb's kalvo lists the example and its page renders"

# dpkg installs it into an empty root whose package database is a copy of
# this machine's, so Depends are checked against what is really installed.
admin=$tmp/dpkg-root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
cp /var/lib/dpkg/status "$admin/status"
dpkg --root="$tmp/dpkg-root" -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -i failed"; }
dpkg --root="$tmp/dpkg-root" -s kalvo | grep -qx 'Status: install ok installed' || fail "dpkg did not install kalvo"
check_listing "$tmp/dpkg-root/usr/bin/kalvo"
echo "package.sh: dpkg installs the .deb and its kalvo lists the example"

top=kalvo-$version-Linux
tar -xzf "$tgz" -C "$tmp"
check_files "$tmp/$top" bin/kalvo share/man/man1/kalvo.1
check_listing "$tmp/$top/bin/kalvo"
echo "package.sh: the .tar.gz holds kalvo and its page, and its kalvo lists the example"

# A plain install into a fresh prefix.
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix"
check_files "$prefix" bin/kalvo share/man/man1/kalvo.1
check_listing "$prefix/bin/kalvo"
check_page "$prefix/share/man/man1/kalvo.1"
man -M "$prefix/share/man" kalvo >"$tmp/man-kalvo.txt" 2>&1 || { cat "$tmp/man-kalvo.txt"; fail "man -M PREFIX/share/man kalvo failed"; }
grep -q '^NAME$' "$tmp/man-kalvo.txt" || fail "man -M PREFIX/share/man kalvo shows no page"
check_examples "$prefix/bin"
echo "package.sh: cmake --install gives a working kalvo and its page"
echo "package.sh: all package checks passed"
