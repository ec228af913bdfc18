#!/usr/bin/env bash
# CI stage: the manual pages, `cmake --install` and the Linux packages, for
# every program in programs.txt of the release build (kalvo_program()).
# Checks what .ci/release.sh left in dist/ (and runs it first when dist/ is
# empty): lints and renders each page, checks that kalvo's EXAMPLES are what
# kalvo really prints, inspects the three .deb packages (kalvo, libkalvo1,
# libkalvo-dev) and the .tar.gz (files, modes, owners, times), the
# dependencies that libkalvo1's symbols file gives to programs
# (abi/check_dependencies.sh), runs lintian on each .deb and
# hardening-check on the programs, installs them with dpkg
# into an empty root, and runs the programs that each package and a fresh
# install prefix hold; then the README's install from the sources in a fresh
# build folder that built only kalvo and kalvo-export. KALVO_RELEASE_BUILD:
# as for release.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

tools/prerequisites.sh install build test package

fail() {
  echo "package.sh: FAIL: $*" >&2
  exit 1
}

export LC_ALL=C.UTF-8 MANWIDTH=80
version=$(sed -n 's/^project(kalvo VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in the project() line of CMakeLists.txt"
arch=$(dpkg --print-architecture)
# The native build folder that .ci/release.sh packed from.
build=$src/${KALVO_RELEASE_BUILD:-build-release}
dist=$src/dist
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
{"file":"examples/SAMPLE.MEM","name":"TOTAL","type":"N","width":10,"decimals":2,"value":123.45}
{"file":"examples/SAMPLE.MEM","name":"CUSTNAME","type":"C","width":20,"decimals":0,"value":"Smith & Co"}
{"file":"examples/SAMPLE.MEM","name":"ACTIVE","type":"L","width":1,"decimals":0,"value":true}
{"file":"examples/SAMPLE.MEM","name":"DUEDATE","type":"D","width":8,"decimals":0,"value":"1990-01-01"}
EXPORT

# check_export KALVO_EXPORT: runs that kalvo-export on the example from the
# source folder, and asks for its version.
check_export() {
  (cd "$src" && "$1" -f jsonl examples/SAMPLE.MEM) >"$tmp/sample.out" ||
    fail "$1 -f jsonl examples/SAMPLE.MEM exited $?"
  diff -u "$tmp/sample.jsonl" "$tmp/sample.out" || fail "$1 exported the example wrongly"
  [ "$("$1" --version)" = "kalvo-export $version" ] || fail "$1 --version is not kalvo-export $version"
}

# check_page PAGE PROGRAM: man renders it (gzip-compressed or not),
# preprocessed (tables), with the sections every page has, kalvo's with its
# own, and with the version.
check_page() {
  local headings=(NAME SYNOPSIS DESCRIPTION 'EXIT STATUS')
  case $2 in
    kalvo) headings+=('FILE FORMAT' EXAMPLES NOTES) ;;
    kalvo-export) headings+=(OPTIONS VALUES 'SUSPECT FILES' FORMATS 'CODE PAGES' EXAMPLES NOTES 'SEE ALSO') ;;
    kalvo-import) headings+=(OPTIONS VALUES EXAMPLES 'SEE ALSO') ;;
  esac
  man -l "$1" >"$tmp/page.txt" 2>"$tmp/page.err" || fail "man -l $1 exited $?"
  [ ! -s "$tmp/page.err" ] || { cat "$tmp/page.err"; fail "man -l $1 complained"; }
  for heading in "${headings[@]}"; do
    grep -q "^$heading\$" "$tmp/page.txt" || fail "$1 renders without the $heading section"
  done
  grep -Eq "kalvo(-[a-z]+)? $version" "$tmp/page.txt" || fail "$1 renders without the version $version"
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

# run_programs BINDIR: kalvo lists the example, kalvo-export exports it;
# every other program starts
# (no input, no arguments) and ends with a status of its own, not the
# loader's 126 or 127 nor a signal's.
run_programs() {
  local program rc
  for program in "${programs[@]}"; do
    if [ "$program" = kalvo ]; then
      check_listing "$1/kalvo"
      continue
    fi
    if [ "$program" = kalvo-export ]; then
      check_export "$1/kalvo-export"
      continue
    fi
    rc=0
    (cd "$tmp" && timeout 20 "$1/$program" </dev/null >/dev/null 2>&1) || rc=$?
    [ "$rc" -lt 124 ] || fail "$1/$program ended with status $rc"
  done
}

# check_files ROOT EXPECTED...: ROOT holds exactly these files.
check_files() {
  local root=$1
  shift
  (cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$tmp/files.out"
  printf '%s\n' "$@" | LC_ALL=C sort >"$tmp/files.expected"
  diff -u "$tmp/files.expected" "$tmp/files.out" || fail "$root holds other files than expected"
}

# The artifacts: .ci/release.sh makes them, when .ci/run has not just done so.
deb=$dist/kalvo_${version}_$arch.deb
lib_deb=$dist/libkalvo1_${version}_$arch.deb
dev_deb=$dist/libkalvo-dev_${version}_$arch.deb
py_deb=$dist/python3-kalvo_${version}_$arch.deb
tgz=$dist/kalvo-$version-Linux.tar.gz
if [ ! -f "$deb" ] || [ ! -f "$lib_deb" ] || [ ! -f "$dev_deb" ] || [ ! -f "$py_deb" ] || [ ! -f "$tgz" ] ||
  [ ! -f "$build/programs.txt" ]; then
  bash .ci/release.sh
fi
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not check"
mapfile -t programs <"$build/programs.txt"
[ ${#programs[@]} -gt 0 ] && [ "${programs[0]}" = kalvo ] ||
  fail "$build/programs.txt does not start with kalvo"
echo "package.sh: programs: ${programs[*]}"

# What each package holds, beside the programs and their pages.
docs=(share/doc/kalvo/changelog.gz share/doc/kalvo/copyright)
expected=("${docs[@]}")
for program in "${programs[@]}"; do
  expected+=("bin/$program" "share/man/man1/$program.1.gz")
done

# The library's files: libkalvo1's and libkalvo-dev's, in the build's
# LIBDIR (lib/MULTIARCH unless the build was told otherwise).
lib=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$lib" ] || fail "$build/CMakeCache.txt has no CMAKE_INSTALL_LIBDIR"
lib_files=("$lib/libkalvo.so.1.2.0" "$lib/libkalvo.so.1"
  share/doc/libkalvo1/changelog.gz share/doc/libkalvo1/copyright)
dev_files=(include/kalvo.h "$lib/libkalvo.a" "$lib/libkalvo.so" "$lib/pkgconfig/kalvo.pc"
  "$lib/cmake/kalvo/kalvoConfig.cmake" "$lib/cmake/kalvo/kalvoConfigVersion.cmake"
  "$lib/cmake/kalvo/kalvoTargets.cmake" "$lib/cmake/kalvo/kalvoTargets-release.cmake"
  share/doc/libkalvo-dev/changelog.gz share/doc/libkalvo-dev/copyright)
# The Python module's (python3-kalvo), in Debian's module folder.
py_dir=lib/python3/dist-packages/kalvo
py_ext=$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
py_files=("$py_dir/__init__.py" "$py_dir/__init__.pyi" "$py_dir/py.typed" "$py_dir/_kalvo$py_ext"
  "$py_dir/dask.py" "$py_dir/dask.pyi")
for unit in _auto _codec _frame _frame_write _names _output _reading _variables _writing; do
  py_files+=("$py_dir/$unit.py")
done
py_files+=(share/doc/python3-kalvo/changelog.gz share/doc/python3-kalvo/copyright)
all_files=("${expected[@]}" "${lib_files[@]}" "${dev_files[@]}" "${py_files[@]}")

# The manual pages, as configured with the version.
for program in "${programs[@]}"; do
  page=$build/$program.1
  lint=$(mandoc -T lint -W style "$page" 2>&1) || { echo "$lint"; fail "mandoc -T lint $page failed"; }
  [ -z "$lint" ] || { echo "$lint"; fail "mandoc -T lint $page has messages"; }
  # For the terminal (-Tutf8), where the pages are read: their examples show
  # UTF-8 output, box drawing too.
  lint=$(groff -Tutf8 -t -man -ww -z "$page" 2>&1) || { echo "$lint"; fail "groff -ww -z $page failed"; }
  [ -z "$lint" ] || { echo "$lint"; fail "groff -ww -z $page has warnings"; }
  lint=$(man --warnings -l "$page" 2>&1 >/dev/null) || { echo "$lint"; fail "man --warnings $page failed"; }
  [ -z "$lint" ] || { echo "$lint"; fail "man --warnings $page has warnings"; }
  check_page "$page" "$program"
done
echo "package.sh: the pages lint clean (mandoc -T lint -W style, groff -ww -z, man --warnings) and render"

# The .deb's control fields.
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

# Its files: the expected ones, owned by root, programs rwxr-xr-x, the rest
# rw-r--r--, folders rwxr-xr-x, every entry dated SOURCE_DATE_EPOCH.
# The source tarball records the SOURCE_DATE_EPOCH that cpack used.
epoch=$(tar -xzOf "$dist/kalvo-$version.tar.gz" "kalvo-$version/SOURCE_DATE_EPOCH")
[[ $epoch =~ ^[0-9]+$ ]] || fail "the source tarball records no SOURCE_DATE_EPOCH"
epoch=$(TZ=UTC LC_ALL=C date -d "@$epoch" '+%Y-%m-%d %H:%M')
dpkg-deb --contents "$deb" | tee "$tmp/contents"
for program in "${programs[@]}"; do
  printf '%s\n' "-rwxr-xr-x root/root ./usr/bin/$program"
done >"$tmp/contents.expected"
for f in "${expected[@]}"; do
  [[ $f == bin/* ]] || printf '%s\n' "-rw-r--r-- root/root ./usr/$f"
done >>"$tmp/contents.expected"
awk '$1 !~ /^d/ { print $1, $2, $6 }' "$tmp/contents" | LC_ALL=C sort >"$tmp/contents.files"
LC_ALL=C sort "$tmp/contents.expected" | diff -u - "$tmp/contents.files" ||
  fail "the .deb holds other files, modes or owners than expected"
if awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' "$tmp/contents" | grep .; then
  fail "the .deb has folders not rwxr-xr-x root/root"
fi
if TZ=UTC dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv | grep -v " $epoch "; then
  fail "the .deb has entries not dated $epoch UTC (SOURCE_DATE_EPOCH)"
fi

# The library's packages: their fields, and exactly their files (the
# links as links), owned by root, dated SOURCE_DATE_EPOCH.
# check_lib_deb DEB PACKAGE SECTION FILES...
check_lib_deb() {
  local d=$1 package=$2 section=$3 f
  shift 3
  [ "$(dpkg-deb --field "$d" Package)" = "$package" ] || fail "$d: Package is not $package"
  [ "$(dpkg-deb --field "$d" Version)" = "$version" ] || fail "$d: Version is not $version"
  [ "$(dpkg-deb --field "$d" Section)" = "$section" ] || fail "$d: Section is not $section"
  [ "$(dpkg-deb --field "$d" Description | wc -l)" -ge 3 ] || fail "$d: no long description"
  for f in "$@"; do printf './usr/%s\n' "$f"; done | LC_ALL=C sort >"$tmp/lib.expected"
  dpkg-deb --contents "$d" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort >"$tmp/lib.files"
  diff -u "$tmp/lib.expected" "$tmp/lib.files" || fail "$d holds other files than expected"
  if dpkg-deb --contents "$d" | awk '$2 != "root/root" || ($1 ~ /^-/ && $1 != "-rw-r--r--")' | grep .; then
    fail "$d has entries not root/root or files not rw-r--r--"
  fi
  if TZ=UTC dpkg-deb --fsys-tarfile "$d" | TZ=UTC tar -tv | grep -v " $epoch "; then
    fail "$d has entries not dated $epoch UTC (SOURCE_DATE_EPOCH)"
  fi
}
check_lib_deb "$lib_deb" libkalvo1 libs "${lib_files[@]}"
check_lib_deb "$dev_deb" libkalvo-dev libdevel "${dev_files[@]}"
check_lib_deb "$py_deb" python3-kalvo python "${py_files[@]}"
[[ $(dpkg-deb --field "$lib_deb" Depends) == *'libc6 ('* ]] || fail "libkalvo1's Depends lacks libc6"
[[ $(dpkg-deb --field "$py_deb" Depends) == 'python3 (>= '*'libc6 ('* ]] ||
  fail "python3-kalvo's Depends lacks python3 or libc6"
[ "$(dpkg-deb --field "$dev_deb" Depends)" = "libkalvo1 (= $version)" ] ||
  fail "libkalvo-dev does not depend on libkalvo1 (= $version)"
dpkg-deb -e "$lib_deb" "$tmp/lib-control"
[ "$(cat "$tmp/lib-control/shlibs")" = "libkalvo 1 libkalvo1 (>= $version)" ] ||
  fail "libkalvo1's shlibs file is not 'libkalvo 1 libkalvo1 (>= $version)'"
grep -qx 'activate-noawait ldconfig' "$tmp/lib-control/triggers" || fail "libkalvo1 has no ldconfig trigger"
[ ! -e "$tmp/lib-control/postinst" ] && [ ! -e "$tmp/lib-control/postrm" ] ||
  fail "libkalvo1 has maintainer scripts"
echo "package.sh: libkalvo1 and libkalvo-dev hold their files, fields, shlibs and trigger"
# The symbols file: a program's dependency is the release that brought the
# newest function it calls.
bash abi/check_dependencies.sh "$lib_deb" "$dev_deb" ||
  fail "libkalvo1's symbols file does not give programs the dependencies they need"

# lintian: no error, no warning (informational tags are shown, not failed).
for d in "$deb" "$lib_deb" "$dev_deb" "$py_deb"; do
  lintian --fail-on error,warning --display-info "$d" | tee "$tmp/lintian.out" ||
    fail "lintian reports errors or warnings for $d"
done
echo "package.sh: lintian passes the four .deb packages (--fail-on error,warning)"

dpkg-deb -x "$deb" "$tmp/deb-root"
for program in "${programs[@]}"; do
  binary=$tmp/deb-root/usr/bin/$program
  file "$binary" | grep -q 'ELF.*, stripped' || fail "the .deb's $program is not a stripped ELF binary"
  # hardening-check: every item yes, or unknown where there is nothing to
  # protect. Stack clash protection: it finds the probe loop only in a
  # function with a stack frame of 4 KiB or more, and the programs have none
  # (their blocks are not on the stack; checked below). Fortify Source: a
  # program may call none of the libc functions that have checking variants.
  hardening-check "$binary" | tee "$tmp/hardening.out" || fail "hardening-check finds $program unhardened"
  if grep -v ': yes' "$tmp/hardening.out" | grep -v '^/' |
    grep -v -e '^ Stack clash protection: unknown, no -fstack-clash-protection instructions found$' \
      -e '^ Fortify Source functions: unknown, no protectable libc functions used$'; then
    fail "hardening-check has an item for $program that is not yes"
  fi
  # (A sign-extended negative, such as the sub $-128 that stands for an
  # add of 128, frees stack rather than taking it.)
  if objdump -d --no-show-raw-insn "$binary" | grep -E 'sub +\$0x([0-9a-f]{4,}),%rsp' |
    grep -Ev 'sub +\$0xf{8}[0-9a-f]{8},%rsp'; then
    grep -q '^ Stack clash protection: yes' "$tmp/hardening.out" ||
      fail "$program has a stack frame of 4 KiB or more, yet no stack clash probes"
  fi
  check_page "$tmp/deb-root/usr/share/man/man1/$program.1.gz" "$program"
done
run_programs "$tmp/deb-root/usr/bin"
echo "package.sh: hardening-check finds every program hardened; they run and their pages render"

# dpkg installs it into an empty root whose package database is a copy of
# this machine's, so Depends are checked against what is really installed.
admin=$tmp/dpkg-root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
cp /var/lib/dpkg/status "$admin/status"
dpkg --root="$tmp/dpkg-root" -i "$deb" "$lib_deb" "$dev_deb" "$py_deb" >"$tmp/dpkg.log" 2>&1 ||
  { cat "$tmp/dpkg.log"; fail "dpkg -i failed"; }
for package in kalvo libkalvo1 libkalvo-dev python3-kalvo; do
  dpkg --root="$tmp/dpkg-root" -s "$package" | grep -qx 'Status: install ok installed' ||
    fail "dpkg did not install $package"
done
run_programs "$tmp/dpkg-root/usr/bin"
echo "package.sh: dpkg installs the four .deb packages and the programs run"

# The Python module's tests against the installed python3-kalvo (and its
# kalvo-export), with the build's generators.
py_root=$tmp/dpkg-root/usr/lib/python3/dist-packages
[ "$(PYTHONPATH=$py_root /usr/bin/python3 -c 'import kalvo; print(kalvo.__file__)')" = \
  "$py_root/kalvo/__init__.py" ] || fail "python3 does not import kalvo from the installed package"
(cd "$tmp" && PYTHONPATH=$py_root PYTHONDONTWRITEBYTECODE=1 \
  KALVO_EXPORT=$tmp/dpkg-root/usr/bin/kalvo-export KALVO_MAKE_EXAMPLES=$build/make_examples \
  KALVO_MAKE_SWEEP=$build/make_sweep /usr/bin/python3 -m pytest -q -p no:cacheprovider -W error \
  --rootdir="$src/python/test" "$src/python/test") || fail "the Python module's tests fail on the installed package"
echo "package.sh: the Python module's tests pass on the installed python3-kalvo"

# The .tar.gz: the same files under one folder, owners 0/0, dated the same.
top=kalvo-$version-Linux
tar -xzf "$tgz" -C "$tmp"
check_files "$tmp/$top" "${all_files[@]}"
if TZ=UTC tar -tvzf "$tgz" | grep -v " 0/0 .* $epoch "; then
  fail "the .tar.gz has entries not owned by 0/0 or not dated $epoch UTC"
fi
run_programs "$tmp/$top/bin"
echo "package.sh: the .tar.gz holds the programs, pages, licence and library, and its programs run"

# A plain install into a fresh prefix.
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix"
check_files "$prefix" "${all_files[@]}"
run_programs "$prefix/bin"
for program in "${programs[@]}"; do
  check_page "$prefix/share/man/man1/$program.1.gz" "$program"
  man -M "$prefix/share/man" "$program" >"$tmp/man.txt" 2>&1 || { cat "$tmp/man.txt"; fail "man -M PREFIX/share/man $program failed"; }
  grep -q '^NAME$' "$tmp/man.txt" || fail "man -M PREFIX/share/man $program shows no page"
done
for program in "${programs[@]}"; do
  check_examples "$prefix/bin" "$src/$program/$program.1.in"
done
echo "package.sh: cmake --install gives working programs and their pages"

# The README's install from the sources, in a fresh build folder: only kalvo
# and kalvo-export built, then a plain install, which puts those two, their
# pages and the library's files, and nothing of what was not built.
fresh=$tmp/fresh-build
cmake -S "$src" -B "$fresh" >/dev/null
cmake --build "$fresh" -j "$(nproc)" --target kalvo kalvo-export >/dev/null
cmake --install "$fresh" --prefix "$tmp/fresh-prefix" >/dev/null ||
  fail "cmake --install after building only kalvo and kalvo-export failed"
fresh_files=("${docs[@]}" "${lib_files[@]}" "${dev_files[@]}")
for program in kalvo kalvo-export; do
  fresh_files+=("bin/$program" "share/man/man1/$program.1.gz")
done
check_files "$tmp/fresh-prefix" "${fresh_files[@]}"
check_listing "$tmp/fresh-prefix/bin/kalvo"
check_export "$tmp/fresh-prefix/bin/kalvo-export"
echo "package.sh: the README's install of kalvo and kalvo-export alone works"
echo "package.sh: all package checks passed"
