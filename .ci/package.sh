#!/usr/bin/env bash
# CI stage: the manual pages, `cmake --install` and the packages. Builds
# kalvo and kalvo-export (Release) in build-package/, lints and renders their
# pages, checks that the pages' EXAMPLES are what the programs really print,
# makes the .deb and .tar.gz with cpack, inspects them, and runs the programs
# each of them and a fresh install prefix hold.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
started=$SECONDS

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
command -v mandoc >/dev/null || need+=(mandoc)
command -v groff >/dev/null || need+=(groff-base)
command -v man >/dev/null || need+=(man-db)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v file >/dev/null || need+=(file)
command -v sqlite3 >/dev/null || need+=(sqlite3)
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

# What kalvo-export exports from it.
cat >"$tmp/sample.jsonl" <<'EXPORT'
{"file":"EXAMPLES/SAMPLE.MEM","name":"TOTAL","type":"N","width":10,"decimals":2,"value":123.45}
{"file":"EXAMPLES/SAMPLE.MEM","name":"CUSTNAME","type":"C","width":20,"decimals":0,"value":"Smith & Co"}
{"file":"EXAMPLES/SAMPLE.MEM","name":"ACTIVE","type":"L","width":1,"decimals":0,"value":true}
{"file":"EXAMPLES/SAMPLE.MEM","name":"DUEDATE","type":"D","width":8,"decimals":0,"value":"1990-01-01"}
EXPORT

# check_export KALVO_EXPORT: runs that kalvo-export on the example from the
# source folder, and asks for its version.
check_export() {
  (cd "$src" && "$1" -f jsonl examples/SAMPLE.MEM) >"$tmp/sample.out" ||
    fail "$1 -f jsonl examples/SAMPLE.MEM exited $?"
  diff -u "$tmp/sample.jsonl" "$tmp/sample.out" || fail "$1 exported the example wrongly"
  [ "$("$1" --version)" = "kalvo-export $version" ] || fail "$1 --version is not kalvo-export $version"
}

# check_page PAGE [HEADING...]: man renders it, preprocessed (tables), with
# the version and the headings (by default those of kalvo's page).
check_page() {
  local page=$1
  shift
  [ $# -gt 0 ] || set -- NAME SYNOPSIS DESCRIPTION 'FILE FORMAT' 'EXIT STATUS' EXAMPLES NOTES
  set -- "$page" "$@"
  man -l "$1" >"$tmp/page.txt" 2>"$tmp/page.err" || fail "man -l $1 exited $?"
  [ ! -s "$tmp/page.err" ] || { cat "$tmp/page.err"; fail "man -l $1 complained"; }
  for heading in "${@:2}"; do
    grep -q "^$heading\$" "$tmp/page.txt" || fail "$1 renders without the $heading section"
  done
  grep -q "kalvo $version" "$tmp/page.txt" || fail "$1 renders without kalvo $version"
  if grep -n 'T{\|T}\|@PROJECT_VERSION@\|^\.' "$tmp/page.txt"; then
    fail "$1 renders with roff source left in it"
  fi
}

# check_examples BINDIR PAGE: each .EX block of the page's source is
# "$ command" and its output; the command, run in the source folder with the
# programs in BINDIR, must print it.
check_examples() {
  local n=0 block cmd
  rm -f "$tmp"/example.*
  awk -v dir="$tmp" '
    /^\.EX$/ { n++; inside = 1; next }
    /^\.EE$/ { inside = 0; next }
    inside { print > (dir "/example." n) }
  ' "$2"
  for block in "$tmp"/example.*; do
    n=$((n + 1))
    # The page writes - as \-, ' as \(aq, \ as \e and other characters as
    # \[uXXXX]; \& is a zero-width mark.
    sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\&//g' -e 's/\\e/\\/g' "$block" |
      perl -CS -pe 's/\\\[u([0-9A-F]{4,5})\]/chr(hex($1))/ge' >"$block.text"
    if grep -n '\\' "$block.text"; then fail "example $n holds an escape this check does not know"; fi
    cmd=$(head -n 1 "$block.text")
    [[ $cmd == '$ '* ]] || fail "example $n does not start with a \$ command line"
    tail -n +2 "$block.text" >"$block.expected"
    (cd "$src" && PATH="$1:$PATH" bash -c "${cmd#\$ }") >"$block.out" 2>&1 || true
    diff -u "$block.expected" "$block.out" || fail "example $n of the page is not what \`${cmd#\$ }\` prints"
  done
  [ "$n" -gt 0 ] || fail "the page has no examples"
  echo "package.sh: the $n examples of $(basename "$2") match the program's output"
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
cmake --build "$build" -j --target kalvo kalvo-export

# The manual pages, as configured with the version. groff checks them for
# the terminal (-Tutf8), where they are read: their examples show UTF-8
# output, box drawing too.
export_headings=(NAME SYNOPSIS DESCRIPTION OPTIONS VALUES FORMATS 'CODE PAGES' 'EXIT STATUS'
  EXAMPLES NOTES 'SEE ALSO')
for page in "$build/kalvo.1" "$build/kalvo-export.1"; do
  grep -q "\"kalvo $version\"" "$page" || fail "$page does not carry version $version"
  lint=$(mandoc -T lint -W style "$page" 2>&1) || { echo "$lint"; fail "mandoc -T lint $page failed"; }
  [ -z "$lint" ] || { echo "$lint"; fail "mandoc -T lint $page has messages"; }
  lint=$(groff -Tutf8 -t -man -ww -z "$page" 2>&1) || { echo "$lint"; fail "groff -ww -z $page failed"; }
  [ -z "$lint" ] || { echo "$lint"; fail "groff -ww -z $page has warnings"; }
  lint=$(man --warnings -l "$page" 2>&1 >/dev/null) || { echo "$lint"; fail "man --warnings $page failed"; }
  [ -z "$lint" ] || { echo "$lint"; fail "man --warnings $page has warnings"; }
done
check_page "$build/kalvo.1"
check_page "$build/kalvo-export.1" "${export_headings[@]}"
echo "package.sh: the pages lint clean (mandoc -T lint -W style, groff -ww -z, man --warnings) and render"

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
printf '%s\n' '-rwxr-xr-x ./usr/bin/kalvo' '-rwxr-xr-x ./usr/bin/kalvo-export' \
  '-rw-r--r-- ./usr/share/man/man1/kalvo-export.1' '-rw-r--r-- ./usr/share/man/man1/kalvo.1' |
  diff -u - <(LC_ALL=C sort -k 2 "$tmp/contents.files") ||
  fail "the .deb holds other files than kalvo, kalvo-export and their pages"

dpkg-deb -x "$deb" "$tmp/deb-root"
for program in kalvo kalvo-export; do
  file "$tmp/deb-root/usr/bin/$program" | grep -q 'ELF.*, stripped' ||
    fail "the .deb's $program is not a stripped ELF binary"
done
check_listing "$tmp/deb-root/usr/bin/kalvo"
check_export "$tmp/deb-root/usr/bin/kalvo-export"
check_page "$tmp/deb-root/usr/share/man/man1/kalvo.1"
check_page "$tmp/deb-root/usr/share/man/man1/kalvo-export.1" "${export_headings[@]}"
echo "package.sh: the .deb's kalvo lists the example, its kalvo-export exports it, their pages render"

# dpkg installs it into an empty root whose package database is a copy of
# this machine's, so Depends are checked against what is really installed.
admin=$tmp/dpkg-root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
cp /var/lib/dpkg/status "$admin/status"
dpkg --root="$tmp/dpkg-root" -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log"; fail "dpkg -i failed"; }
dpkg --root="$tmp/dpkg-root" -s kalvo | grep -qx 'Status: install ok installed' || fail "dpkg did not install kalvo"
check_listing "$tmp/dpkg-root/usr/bin/kalvo"
check_export "$tmp/dpkg-root/usr/bin/kalvo-export"
echo "package.sh: dpkg installs the .deb; its kalvo lists the example and kalvo-export exports it"

top=kalvo-$version-Linux
tar -xzf "$tgz" -C "$tmp"
check_files "$tmp/$top" bin/kalvo bin/kalvo-export share/man/man1/kalvo.1 \
  share/man/man1/kalvo-export.1
check_listing "$tmp/$top/bin/kalvo"
check_export "$tmp/$top/bin/kalvo-export"
echo "package.sh: the .tar.gz holds both programs and their pages, and they run"

# A plain install into a fresh prefix.
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix"
check_files "$prefix" bin/kalvo bin/kalvo-export share/man/man1/kalvo.1 \
  share/man/man1/kalvo-export.1
check_listing "$prefix/bin/kalvo"
check_export "$prefix/bin/kalvo-export"
check_page "$prefix/share/man/man1/kalvo.1"
check_page "$prefix/share/man/man1/kalvo-export.1" "${export_headings[@]}"
for program in kalvo kalvo-export; do
  man -M "$prefix/share/man" "$program" >"$tmp/man-$program.txt" 2>&1 ||
    { cat "$tmp/man-$program.txt"; fail "man -M PREFIX/share/man $program failed"; }
  grep -q '^NAME$' "$tmp/man-$program.txt" || fail "man -M PREFIX/share/man $program shows no page"
done
check_examples "$prefix/bin" "$src/kalvo/kalvo.1.in"
check_examples "$prefix/bin" "$src/kalvo-export/kalvo-export.1.in"
echo "package.sh: cmake --install gives a working kalvo and kalvo-export and their pages"
echo "package.sh: all package checks passed in $((SECONDS - started)) s"
