#!/usr/bin/env bash
# CI stage for the Windows build: cross-compiles kalvo.exe, kalvo-export.exe
# and kalvo-import.exe with MinGW-w64 (kalvo-import's simdjson from Debian's
# source, .ci/simdjson_source.sh) and runs them under wine. Expects the POSIX
# build in build/ (bin/kalvo, bin/kalvo-export, bin/kalvo-import and
# build/kalvo/test/kalvo_tests, build/kalvo-import/test/kalvo_import_tests),
# as .ci/run leaves it.
#   1. The end-to-end tests that make sense on Windows, with CR LF line ends.
#   2. Cases that only a raw command line shows, through batch files: a line
#      of a batch file reaches the program as its command line unchanged,
#      where `wine prog ARGS` would quote the arguments again.
#   3. The release zip (dist/, or made here with cpack): exactly the programs
#      of build-win/programs.txt (the same as the POSIX build's), their
#      manual pages as HTML, README.md and LICENSE, and simdjson's licence;
#      unpacked into an empty folder, its programs run from there and import
#      no DLL that Windows does not provide.
#   4. kalvo-export.exe: its output in Python's json and csv and in sqlite3,
#      code pages through MultiByteToWideChar, standard input and --output
#      (an input as the output refused, NUL written to), and the same bytes
#      as the POSIX build (CSV rows end in CR LF).
#   5. kalvo-import.exe: its tests that make sense on Windows; every example
#      exported with --raw by kalvo-export.exe and imported back, the same
#      bytes, also from the POSIX export and through standard input; an input
#      as the output refused, and bad input reported with nothing written.
#   6. The library's own checks on Windows (kalvo_api_windows_test.exe):
#      files at non-ASCII UTF-8 paths written and read back, and the same
#      errno values from a reader and a writer.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
started=$SECONDS

tools/prerequisites.sh install test windows

for f in build/bin/kalvo build/bin/kalvo-export build/bin/kalvo-import build/kalvo/test/kalvo_tests \
  build/kalvo-import/test/kalvo_import_tests; do
  [ -x "$f" ] || { echo "windows: $f is missing: run the POSIX build first" >&2; exit 1; }
done

# The cross build, warnings as errors as in the POSIX one. It has every
# program that the POSIX build has.
simdjson=$(bash .ci/simdjson_source.sh)
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DKALVO_SIMDJSON_SOURCE="$simdjson"
cmake --build build-win -j
if ! cmp -s build/programs.txt build-win/programs.txt; then
  echo "windows: the cross build's programs differ from the POSIX build's:" >&2
  diff build/programs.txt build-win/programs.txt >&2 || true
  exit 1
fi
exe=$src/build-win/bin/kalvo.exe
version=$(sed -n 's/^project(kalvo VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$src/dist/kalvo-$version-win64.zip
if [ ! -f "$zip" ]; then
  (cd build-win && cpack)
  zip=$src/build-win/kalvo-$version-win64.zip
fi
export_exe=$src/build-win/bin/kalvo-export.exe
import_exe=$src/build-win/bin/kalvo-import.exe

# Wine without a display, a terminal or a user: its own prefix under a
# temporary folder, no debug output, no offer to install Mono or Gecko.
tmp=$(mktemp -d /tmp/kalvo-windows-XXXXXX)
export WINEPREFIX=$tmp/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The prefix is made once. Once the server that made it has gone, a
# persistent one spares every later run the start-up of a new server.
if ! timeout 180 wine wineboot -i </dev/null >"$tmp/wineboot.log" 2>&1; then
  echo "windows: wineboot failed:" >&2
  cat "$tmp/wineboot.log" >&2
  exit 1
fi
timeout 60 wineserver -w
timeout 30 wineserver -p
# The first program of a server's session starts Wine's background services,
# which keep that program's standard output and error for as long as the
# server lives. Started here, they hold a log file, not a test's pipe.
timeout 60 wine cmd /c exit </dev/null >"$tmp/services.log" 2>&1
echo "windows: wine prefix ready after $((SECONDS - started)) s"

# Windows path of a path on the Linux side: wine maps / as drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# 1. The end-to-end tests, run through wine. Left out:
#  - ExactNameWinsThenFirstInByteOrder: two names that differ only in case
#    cannot both stand in a Windows directory; which one Wine finds is up to
#    Wine.
#  - OutputFailureIsReported: it hands the launcher a closed descriptor 1,
#    whose fate inside wine is wine's. A full disk is checked below instead.
# ManyFilesFitInFewHandles runs without its open-file limit (that would bind
# wine itself); its count is above the Windows C runtime's 2048 descriptors.
launcher=$tmp/launch
printf '#!/bin/sh\nexec timeout 120 wine "$@"\n' >"$launcher"
chmod +x "$launcher"
e2e=(
  ListsTheFourVariableExample
  NoArgumentPrintsUsage
  NamesAreFoundWithoutRegardToCase
  DotDotInBackslashPathIsFound
  FileLoopEdgeCases
  ManyFilesFitInFewHandles
  LineFeedsInNamesAndValuesAreLineEnds
  LargeFileListsCompletely
  PatternsExpandWithoutRegardToCase
  ExpandedNamesAreInByteOrder
  MatchedSubdirectoryIsAnOpenFailure
  BundledExamplesMatchGenerator
)
filter=$(printf 'EndToEnd.%s:' "${e2e[@]}")
e2e_status=0
KALVO_BINARY=$exe KALVO_LAUNCHER=$launcher KALVO_CRLF=1 \
  timeout 300 build/kalvo/test/kalvo_tests --gtest_filter="${filter%:}" || e2e_status=$?

# 2. Raw command lines, in a folder of files saved with lower-case names.
w=$tmp/work
mkdir -p "$w/sub" "$w/attr" "$tmp/bat" "$tmp/want" "$tmp/k dir" "$tmp/bin"
cp examples/SAMPLE.MEM "$w/a.mem"
cp examples/ALLTYPES.MEM "$w/b.mem"
cp examples/SAMPLE.MEM "$w/C.MEM"
cp examples/ALLTYPES.MEM "$w/two words.mem"
cp examples/SAMPLE.MEM "$w/.mem"
cp examples/SAMPLE.MEM "$w/sub/one.mem"
for f in shown hidden system; do cp examples/SAMPLE.MEM "$w/attr/$f.mem"; done
# The program's own name comes first on its command line: quoted, as a path
# with a blank must be, or not.
cp "$exe" "$tmp/k dir/kalvo.exe"
cp "$exe" "$tmp/bin/kalvo.exe"
quoted_exe="\"$(winpath "$tmp/k dir/kalvo.exe")\""
plain_exe=$(winpath "$tmp/bin/kalvo.exe")

printf '@attrib +h attr\\hidden.mem\r\n@attrib +s attr\\system.mem\r\n@attrib attr\\*.mem\r\n' \
  >"$tmp/bat/attrib.bat"
(cd "$w" && timeout 60 wine cmd /c "$(winpath "$tmp/bat/attrib.bat")") >"$tmp/attrib.out"
# attrib shows the attribute letters, then the Windows path (on drive Z:).
if ! grep -Eq '^[^Z]*H[^Z]*Z:.*\\hidden\.mem' "$tmp/attrib.out" ||
  ! grep -Eq '^[^Z]*S[^Z]*Z:.*\\system\.mem' "$tmp/attrib.out"; then
  echo "windows: could not mark test files hidden and system; attrib gave:" >&2
  cat "$tmp/attrib.out" >&2
  exit 1
fi

crlf() { perl -pe 's/\n/\r\n/g'; }

failed=0
ran=0
# check NAME STATUS WANT_FILE LINE [EXE_WORD] [WANT_ERR]: runs LINE (the rest
# of a command line after the program) from a batch file in $w, and compares
# standard output byte for byte with WANT_FILE, the exit status with STATUS,
# and standard error with WANT_ERR (by default nothing).
check() {
  local name=$1 status=$2 want=$3 line=$4 exe_word=${5:-$quoted_exe} want_err=${6:-/dev/null}
  local bat=$tmp/bat/$name.bat got=$tmp/$name.out err=$tmp/$name.err rc=0
  printf '@%s%s\r\n' "$exe_word" "$line" >"$bat"
  (cd "$w" && timeout 60 wine cmd /c "$(winpath "$bat")") >"$got" 2>"$err" || rc=$?
  ran=$((ran + 1))
  if cmp -s "$want" "$got" && [ "$rc" = "$status" ] && cmp -s "$want_err" "$err"; then
    echo "windows: ok   $name"
    return
  fi
  failed=$((failed + 1))
  echo "windows: FAIL $name: kalvo.exe$line"
  echo "  status $rc, expected $status"
  echo "  expected output:"; od -c "$want" | sed 's/^/    /'
  echo "  output:"; od -c "$got" | sed 's/^/    /'
  if [ -s "$err" ]; then
    echo "  standard error:"
    sed 's/^/    /' "$err"
  fi
}
# posix NAME ARGS...: the POSIX build's listing of the same files with those
# words, CR LF line ends.
posix() {
  local name=$1
  shift
  (cd "$w" && "$src/build/bin/kalvo" "$@") | crlf >"$tmp/want/$name" || true
  echo "$tmp/want/$name"
}
# text NAME TEXT: an expected output given literally, LF line ends.
text() { printf '%s' "$2" | crlf >"$tmp/want/$1"; echo "$tmp/want/$1"; }

check listing 0 "$(posix listing a b)" ' a b'
check usage 1 "$(text usage $'USAGE: kalvo file.mem\n\n')" ''
# Found names in byte order: capitals first. .mem is hidden (Wine shows
# names that begin with a dot as hidden), sub and attr do not match.
check unquoted-pattern 0 "$(posix unquoted-pattern C.MEM a.mem b.mem 'two words.mem')" ' *.mem'
check quoted-pattern 1 "$(text quoted-pattern $'Error opening file *.MEM\n')" ' "*.mem"'
check quote-inside-pattern 1 "$(text quote-inside-pattern $'Error opening file A*.MEM\n')" ' a"*".mem'
check empty-word 0 "$(posix empty-word '')" ' ""'
check blanks-and-tabs 0 "$(posix blanks-and-tabs a 'two words' b)" $'  a \t "two words"\tb'
check two-backslashes-quote 0 "$(posix two-backslashes-quote 'sub\one')" ' sub\\"one"'
check one-backslash-quote 1 "$(text one-backslash-quote $'Error opening file "A".MEM\n')" ' \"a\"'
check three-backslashes-quote 1 \
  "$(text three-backslashes-quote $'Error opening file SUB\\"ONE.MEM\n')" ' sub\\\"one'
check hidden-and-system-left-out 0 "$(posix hidden-and-system-left-out 'attr\shown.mem')" \
  ' attr\*.mem'
check unquoted-program-path 0 "$(posix unquoted-program-path a)" ' a' "$plain_exe"

# A full disk: the one-line report on standard error and status 1.
rc=0
(cd "$w" && timeout 60 wine "$exe" a) >/dev/full 2>"$tmp/full.err" || rc=$?
ran=$((ran + 1))
if [ "$rc" = 1 ] && [ "$(wc -l <"$tmp/full.err")" = 1 ] && grep -q '^kalvo: ' "$tmp/full.err"; then
  echo "windows: ok   disk-full"
else
  failed=$((failed + 1))
  echo "windows: FAIL disk-full: status $rc, standard error:"
  cat "$tmp/full.err"
fi

# 3. The zip, unpacked into an empty folder.
mapfile -t programs <build-win/programs.txt
unpacked=$tmp/unzip
mkdir "$unpacked"
(cd "$unpacked" && unzip -q "$zip")
top=$unpacked/kalvo-$version-win64
expected=(LICENSE README.md)
for program in "${programs[@]}"; do expected+=("$program.exe" "$program.html"); done
# kalvo-import.exe carries simdjson: its licence and Debian's copyright file.
expected+=(licenses/simdjson/LICENSE licenses/simdjson/copyright)
# The library: the DLL beside the programs, its import library, the static
# one, the header, the CMake package and the .pc.
expected+=(kalvo-1.dll include/kalvo.h lib/libkalvo.a lib/libkalvo.dll.a lib/pkgconfig/kalvo.pc
  lib/cmake/kalvo/kalvoConfig.cmake lib/cmake/kalvo/kalvoConfigVersion.cmake
  lib/cmake/kalvo/kalvoTargets.cmake lib/cmake/kalvo/kalvoTargets-release.cmake)
(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$tmp/zip.files"
ran=$((ran + 1))
if printf '%s\n' "${expected[@]}" | LC_ALL=C sort | diff -u - "$tmp/zip.files" &&
  [ "$(ls -A "$unpacked")" = "kalvo-$version-win64" ]; then
  echo "windows: ok   zip-contents"
else
  failed=$((failed + 1))
  echo "windows: FAIL zip-contents: $zip holds other files than ${expected[*]} under kalvo-$version-win64/"
fi
cmp -s README.md "$top/README.md" && cmp -s LICENSE "$top/LICENSE" &&
  cmp -s "$simdjson/LICENSE" "$top/licenses/simdjson/LICENSE" &&
  cmp -s "$simdjson/debian/copyright" "$top/licenses/simdjson/copyright" || {
  failed=$((failed + 1))
  echo "windows: FAIL zip-contents: README.md, LICENSE or simdjson's licence differs from the sources"
}
for program in "${programs[@]}"; do
  ran=$((ran + 1))
  if grep -qi '<html' "$top/$program.html" 2>/dev/null && grep -q "$version" "$top/$program.html"; then
    echo "windows: ok   zip-page-$program"
  else
    failed=$((failed + 1))
    echo "windows: FAIL zip-page-$program: $program.html is no rendered page of version $version"
  fi
  # The hardening that MinGW-w64 gives: a relocatable image (base
  # relocations kept) at a high-entropy address, data not executable, and
  # the stack protector's runtime linked in (seen in the unstripped build).
  x86_64-w64-mingw32-objdump -p "$top/$program.exe" >"$tmp/pe-$program.txt"
  missing=()
  for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -qx "[[:space:]]*$flag" "$tmp/pe-$program.txt" || missing+=("$flag")
  done
  grep -q 'Base Relocation Directory \[\.reloc\]' "$tmp/pe-$program.txt" || missing+=(.reloc)
  x86_64-w64-mingw32-nm "build-win/bin/$program.exe" >"$tmp/nm-$program.txt"
  grep -q ' T __stack_chk_fail$' "$tmp/nm-$program.txt" || missing+=(__stack_chk_fail)
  ran=$((ran + 1))
  if [ ${#missing[@]} = 0 ]; then
    echo "windows: ok   zip-hardening-$program"
  else
    failed=$((failed + 1))
    echo "windows: FAIL zip-hardening-$program: lacks ${missing[*]}"
  fi
  # Only DLLs that are part of Windows itself.
  imports=$(x86_64-w64-mingw32-objdump -p "$top/$program.exe" | sed -n 's/^\s*DLL Name: //p' |
    tr '[:upper:]' '[:lower:]' | LC_ALL=C sort -u)
  others=$(grep -vxE 'kernel32\.dll|msvcrt\.dll|advapi32\.dll|user32\.dll|shell32\.dll|ws2_32\.dll|api-ms-win-.*\.dll' <<<"$imports" || true)
  ran=$((ran + 1))
  if [ -z "$others" ]; then
    echo "windows: ok   zip-imports-$program ($(tr '\n' ' ' <<<"$imports"))"
  else
    failed=$((failed + 1))
    echo "windows: FAIL zip-imports-$program: it needs $others"
  fi
done
# kalvo-1.dll exports the kalvo_* functions only, and imports only DLLs of
# Windows itself.
x86_64-w64-mingw32-objdump -p "$top/kalvo-1.dll" >"$tmp/pe-dll.txt"
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$tmp/pe-dll.txt" |
  sed -n 's/^\s*\[ *[0-9]*\] //p')
dll_imports=$(sed -n 's/^\s*DLL Name: //p' "$tmp/pe-dll.txt" | tr '[:upper:]' '[:lower:]' | LC_ALL=C sort -u)
others=$(grep -vxE 'kernel32\.dll|msvcrt\.dll|advapi32\.dll|user32\.dll|shell32\.dll|ws2_32\.dll|api-ms-win-.*\.dll' <<<"$dll_imports" || true)
ran=$((ran + 1))
if [ -n "$exports" ] && ! grep -v '^kalvo_' <<<"$exports" && [ -z "$others" ]; then
  echo "windows: ok   zip-dll ($(wc -l <<<"$exports") kalvo_* exports; imports $(tr '\n' ' ' <<<"$dll_imports"))"
else
  failed=$((failed + 1))
  echo "windows: FAIL zip-dll: exports other names, none, or needs $others"
fi

# Run from the unpacked folder: kalvo lists the example (CR LF line ends);
# the other programs start and end with a status of their own.
cp examples/SAMPLE.MEM "$top/SAMPLE.MEM"
rc=0
(cd "$top" && timeout 60 wine ./kalvo.exe sample) >"$tmp/zip-kalvo.out" 2>"$tmp/zip-kalvo.err" || rc=$?
rm "$top/SAMPLE.MEM"
(cd "$w" && cp a.mem SAMPLE.MEM && "$src/build/bin/kalvo" sample && rm SAMPLE.MEM) | crlf >"$tmp/zip-kalvo.want"
ran=$((ran + 1))
if [ "$rc" = 0 ] && cmp -s "$tmp/zip-kalvo.want" "$tmp/zip-kalvo.out" && [ ! -s "$tmp/zip-kalvo.err" ]; then
  echo "windows: ok   zip-run-kalvo"
else
  failed=$((failed + 1))
  echo "windows: FAIL zip-run-kalvo: status $rc"
  cat "$tmp/zip-kalvo.err"
fi
for program in "${programs[@]}"; do
  [ "$program" != kalvo ] || continue
  rc=0
  (cd "$top" && timeout 60 wine "./$program.exe") </dev/null >/dev/null 2>"$tmp/zip-$program.err" || rc=$?
  ran=$((ran + 1))
  # Wine's own failures (a missing DLL is status 53) say so on standard error.
  if [ "$rc" -lt 124 ] && [ "$rc" != 53 ] && ! grep -q '^wine: \|err:module' "$tmp/zip-$program.err"; then
    echo "windows: ok   zip-run-$program (status $rc)"
  else
    failed=$((failed + 1))
    echo "windows: FAIL zip-run-$program: status $rc"
    cat "$tmp/zip-$program.err"
  fi
done

# 4. kalvo-export.exe. PostgreSQL is left to the POSIX run: the SQL must be
# the same bytes, which the bytes check compares.
for c in json jsonl csv sqlite bytes; do
  ran=$((ran + 1))
  if KALVO_REQUIRE_LOADERS=1 timeout 300 python3 kalvo-export/test/loaders/export_loaders.py \
    --binary "$export_exe" --launcher "$launcher" --windows \
    --reference "$src/build/bin/kalvo-export" "$c" >"$tmp/loaders-$c.out" 2>&1; then
    echo "windows: ok   kalvo-export $(tail -n 1 "$tmp/loaders-$c.out")"
    grep '^NOTE' "$tmp/loaders-$c.out" | sed 's/^/    /' || true
  else
    failed=$((failed + 1))
    echo "windows: FAIL kalvo-export loader check $c:"
    sed 's/^/    /' "$tmp/loaders-$c.out"
  fi
done

# --output: an input named as the output, by its name or as standard input,
# is refused with status 2 and keeps its bytes (the file IDs compared must
# match as Wine gives them); NUL, a character device, is written to.
for how in name stdin; do
  cp examples/SAMPLE.MEM "$w/SAME.MEM"
  rc=0
  if [ "$how" = name ]; then
    (cd "$w" && timeout 60 wine "$export_exe" -o SAME.MEM same) >/dev/null 2>&1 || rc=$?
  else
    (cd "$w" && timeout 60 wine "$export_exe" -o SAME.MEM - <SAME.MEM) >/dev/null 2>&1 || rc=$?
  fi
  ran=$((ran + 1))
  if [ "$rc" = 2 ] && cmp -s examples/SAMPLE.MEM "$w/SAME.MEM"; then
    echo "windows: ok   export-input-as-output-$how"
  else
    failed=$((failed + 1))
    echo "windows: FAIL export-input-as-output-$how: status $rc, or the input changed"
  fi
  rm -f "$w/SAME.MEM"
done
rc=0
(cd "$w" && timeout 60 wine "$export_exe" -o NUL a) >/dev/null 2>&1 || rc=$?
ran=$((ran + 1))
if [ "$rc" = 0 ] && [ ! -e "$w/NUL" ]; then
  echo "windows: ok   export-to-nul"
else
  failed=$((failed + 1))
  echo "windows: FAIL export-to-nul: status $rc"
fi

# A pattern expanded from the raw command line, the found files in byte
# order, as the POSIX build exports the names written out; the copies of
# ALLTYPES.MEM draw the same warnings (CR LF line ends).
(cd "$w" && "$src/build/bin/kalvo-export" -f jsonl C.MEM a.mem b.mem 'two words.mem') \
  >"$tmp/want/export-pattern" 2>"$tmp/want/export-pattern.lf-err"
crlf <"$tmp/want/export-pattern.lf-err" >"$tmp/want/export-pattern.err"
check export-pattern 0 "$tmp/want/export-pattern" ' -f jsonl *.mem' \
  "\"$(winpath "$export_exe")\"" "$tmp/want/export-pattern.err"
# Names found by the DOS rules: the file field is the path as spelled on
# disk (a.mem for a, C.MEM for c), as the POSIX build gives it.
(cd "$w" && "$src/build/bin/kalvo-export" -f jsonl a c) >"$tmp/want/export-found-names"
check export-found-names 0 "$tmp/want/export-found-names" ' -f jsonl a c' \
  "\"$(winpath "$export_exe")\""

# 5. kalvo-import.exe. Its tests, with the Windows programs all three, but:
#  - ThroughAPipeFromStandardInput: it starts the programs from a shell
#    pipe, not through the launcher; a pipe is checked below.
#  - MissingOrReadOnlyFolderAndFullDisk: it runs the import as another user,
#    whom wine refuses the prefix; the missing folder and the full device
#    are checked below.
#  - ImportFifo.*: a POSIX FIFO, which Windows has not: under wine the
#    program reads it as empty, without waiting for its writer.
import_status=0
KALVO_IMPORT_BINARY=$import_exe KALVO_EXPORT_BINARY=$export_exe KALVO_BINARY=$exe \
  KALVO_LAUNCHER=$launcher KALVO_CRLF=1 timeout 600 build/kalvo-import/test/kalvo_import_tests \
  --gtest_filter=-ImportRoundTrip.ThroughAPipeFromStandardInput:ImportErrors.MissingOrReadOnlyFolderAndFullDisk:ImportFifo.* ||
  import_status=$?

# run_import NAME STATUS COMMAND...: runs COMMAND in $w and checks its exit
# status; its standard error goes to $tmp/NAME.err.
# Each program says why on standard error before it fails; a wrong status
# with nothing said is wine's own failure to start or end it (seen once, in
# one CI run: status 1 and an empty standard error, never again in many
# runs of the stage), and the command is run once more, as the log shows.
run_import() {
  local name=$1 status=$2 rc=0
  shift 2
  (cd "$w" && "$@") 2>"$tmp/$name.err" || rc=$?
  if [ "$rc" != "$status" ] && [ ! -s "$tmp/$name.err" ]; then
    echo "windows: note $name: status $rc with nothing on standard error; run again"
    rc=0
    (cd "$w" && "$@") 2>"$tmp/$name.err" || rc=$?
  fi
  ran=$((ran + 1))
  if [ "$rc" = "$status" ]; then
    return 0
  fi
  failed=$((failed + 1))
  echo "windows: FAIL $name: status $rc, expected $status"
  sed 's/^/    /' "$tmp/$name.err"
  return 1
}
# same_bytes NAME WANT GOT: the check passes when the files are the same.
same_bytes() {
  ran=$((ran + 1))
  if cmp "$2" "$3"; then
    echo "windows: ok   $1"
  else
    failed=$((failed + 1))
    echo "windows: FAIL $1: $3 is not the same bytes as $2"
  fi
}

# Every example through kalvo-export.exe --raw in each format and back
# through kalvo-import.exe: the same bytes. The POSIX export comes back the
# same way through standard input, and the Windows export through a pipe.
for example in examples/*.MEM; do
  base=$(basename "$example" .MEM)
  cp "$example" "$w/RT.MEM"
  for format in json jsonl csv; do
    name=import-roundtrip-$base-$format
    rm -f "$w/BACK.MEM"
    run_import "$name" 0 timeout 60 wine "$export_exe" --raw -f "$format" -o "rt.$format" RT.MEM &&
      run_import "$name" 0 timeout 60 wine "$import_exe" -o BACK.MEM "rt.$format" &&
      same_bytes "$name" "$example" "$w/BACK.MEM"
  done
  name=import-stdin-$base
  rm -f "$w/BACK.MEM"
  (cd "$w" && "$src/build/bin/kalvo-export" --raw -f jsonl RT.MEM) >"$w/posix.jsonl" 2>/dev/null
  run_import "$name" 0 sh -c "timeout 60 wine '$import_exe' -o BACK.MEM - <posix.jsonl" &&
    same_bytes "$name" "$example" "$w/BACK.MEM"
  name=import-pipe-$base
  rm -f "$w/BACK.MEM"
  run_import "$name" 0 sh -c "timeout 60 wine '$export_exe' --raw -f csv RT.MEM 2>/dev/null |
    timeout 60 wine '$import_exe' -o BACK.MEM" && same_bytes "$name" "$example" "$w/BACK.MEM"
done

# Without --raw the values are encoded again, through the code pages of
# Windows: the same bytes as the POSIX import of the same export (KOI8-R,
# which the code page guess may name, too).
for page in CP437 CP852 CP1251 KOI8-R; do
  name=import-as-posix-$page
  (cd "$w" && "$src/build/bin/kalvo-export" -f jsonl -e "$page" a.mem b.mem) >"$w/plain.jsonl" 2>/dev/null
  rm -rf "$w/posix-out" "$w/win-out"
  mkdir "$w/posix-out" "$w/win-out"
  (cd "$w" && "$src/build/bin/kalvo-import" -e "$page" --directory posix-out plain.jsonl)
  if run_import "$name" 0 timeout 60 wine "$import_exe" -e "$page" --directory win-out plain.jsonl; then
    ran=$((ran + 1))
    if diff -r "$w/posix-out" "$w/win-out" && [ -n "$(ls -A "$w/win-out")" ]; then
      echo "windows: ok   $name"
    else
      failed=$((failed + 1))
      echo "windows: FAIL $name: the files written differ from the POSIX import's"
    fi
  fi
done

# expect_err NAME WANT: standard error of NAME is WANT and a line end (CR LF).
expect_err() {
  ran=$((ran + 1))
  if printf '%s\n' "$2" | crlf | cmp -s - "$tmp/$1.err"; then
    echo "windows: ok   $1"
  else
    failed=$((failed + 1))
    echo "windows: FAIL $1: standard error is not: $2"
    od -c "$tmp/$1.err" | sed 's/^/    /'
  fi
}
# Bad input: one line, the POSIX import's words; an existing output keeps
# its bytes and no temporary file is left beside it.
rm -rf "$w/bad"
mkdir "$w/bad"
printf '{"file":"A.MEM","name":"X","type":"L","width":1,"decimals":0,"value":true}\n{"file":"A.MEM","name":\n' \
  >"$w/bad/bad.jsonl"
cp examples/SAMPLE.MEM "$w/bad/OUT.MEM"
posix_err=$(cd "$w/bad" && "$src/build/bin/kalvo-import" -o OUT.MEM bad.jsonl 2>&1 || true)
run_import import-bad-input 1 sh -c "cd bad && timeout 60 wine '$import_exe' -o OUT.MEM bad.jsonl" &&
  expect_err import-bad-input "$posix_err"
ran=$((ran + 1))
if cmp -s examples/SAMPLE.MEM "$w/bad/OUT.MEM" && [ "$(LC_ALL=C ls "$w/bad" | tr '\n' ' ')" = "OUT.MEM bad.jsonl " ]; then
  echo "windows: ok   import-bad-input-leaves-output"
else
  failed=$((failed + 1))
  echo "windows: FAIL import-bad-input-leaves-output: $(ls "$w/bad" | tr '\n' ' ')"
fi
# The input as the output, spelled in another case: bad usage, status 2,
# and the input keeps its bytes.
(cd "$w" && "$src/build/bin/kalvo-export" --raw -f jsonl a.mem) >"$w/same.jsonl"
cp "$w/same.jsonl" "$tmp/same.jsonl"
run_import import-input-as-output 2 timeout 60 wine "$import_exe" -o SAME.JSONL same.jsonl &&
  same_bytes import-input-as-output "$tmp/same.jsonl" "$w/same.jsonl"
# A folder that is not there, and a full device (a node of the stage's
# own, never the system's /dev/full): the reason in the system's words.
run_import import-missing-folder 1 timeout 60 wine "$import_exe" -o 'nothere\OUT.MEM' same.jsonl &&
  expect_err import-missing-folder 'kalvo-import: nothere\OUT.MEM: No such file or directory'
mknod "$w/full" c 1 7
run_import import-disk-full 1 timeout 60 wine "$import_exe" -o full same.jsonl &&
  expect_err import-disk-full 'kalvo-import: full: No space left on device'
rm -f "$w/full"

# 6. The library's checks, in a folder of their own.
mkdir "$tmp/api"
rc=0
(cd "$tmp/api" && timeout 120 wine "$src/build-win/libkalvo/kalvo_api_windows_test.exe") \
  >"$tmp/api-windows.out" 2>&1 || rc=$?
ran=$((ran + 1))
if [ "$rc" = 0 ] && [ -z "$(ls -A "$tmp/api")" ]; then
  echo "windows: ok   api-windows"
else
  failed=$((failed + 1))
  echo "windows: FAIL api-windows: status $rc, or files left behind: $(ls -A "$tmp/api" | tr '\n' ' ')"
  sed 's/^/    /' "$tmp/api-windows.out"
fi

echo "windows: stage took $((SECONDS - started)) s"
if [ "$e2e_status" != 0 ]; then
  echo "windows: the end-to-end tests under wine FAILED (status $e2e_status)"
fi
if [ "$import_status" != 0 ]; then
  echo "windows: kalvo-import's tests under wine FAILED (status $import_status)"
fi
echo "windows: $((ran - failed)) passed, $failed failed"
[ "$failed" = 0 ] && [ "$e2e_status" = 0 ] && [ "$import_status" = 0 ]
