#!/usr/bin/env bash
# CI stage: the README's commands beyond the Quick start, run with the
# built programs on PATH in a temporary folder holding a copy of examples/.
# Which blocks run is told by their info string:
#   ```sh-install    under "## Install": the build from the sources, in a
#                    copy of the checkout's files, HOME a temporary folder;
#                    the installed kalvo must list the example
#   ```sh            under "## Use": each block in turn, bash -e -o pipefail
#   ```gitattributes and ```sh-git under "### Memory files in git": the
#                    diff recipe, on a repository of two commits whose second
#                    changes one variable; `git diff HEAD~1` must show exactly
#                    the lines of the plain ``` block that follows them
#   ```c and ```sh-library under "## The library": the program, built by
#                    those commands against the build installed into a
#                    temporary prefix (PREFIX in them is that prefix); the
#                    shared build must also fail without LD_LIBRARY_PATH, as
#                    the README says
#   ```python        under "## Python": each block, with the build's module
# A block failing, or a section without its blocks, fails the stage.
#   KALVO_README_BUILD  the build folder whose bin/ to use (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=$(cd "${KALVO_README_BUILD:-build}" && pwd)
readme=${KALVO_README:-$src/README.md}
started=$SECONDS

fail() {
  echo "readme: FAIL: $*" >&2
  exit 1
}
took() {
  printf 'readme: %-40s %4d s\n' "$1" $((SECONDS - started))
}

tools/prerequisites.sh install build test readme
for p in kalvo kalvo-export kalvo-import; do
  [ -x "$build/bin/$p" ] || fail "$build/bin/$p is not built"
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kalvo-readme.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/blocks"

# blocks SECTION INFO PREFIX: the fenced blocks of README.md with the info
# string INFO under the heading SECTION (up to the next heading of its
# level or above), into PREFIX1, PREFIX2...; prints how many.
blocks() {
  awk -v section="$1" -v info="$2" -v prefix="$3" '
    /^#+ / {
      level = index($0, " ") - 1
      if ($0 == section) { inside = 1; mine = level; next }
      if (inside && level <= mine) inside = 0
    }
    inside && !block && $0 == "```" info { n++; block = 1; next }
    inside && !block && /^```/ { other = 1; block = 1; next }
    block && /^```$/ { block = 0; other = 0; next }
    block && !other { print > (prefix n) }
    END { print n + 0 }' "$readme"
}

work=$tmp/work
mkdir "$work"
cp -r "$src/examples" "$work/"
export PATH=$build/bin:$PATH LC_ALL=C.UTF-8

# run NAME FILE: one block in the work folder; its output shown on failure.
run() {
  local status=0
  (cd "$work" && bash -e -o pipefail "$2") >"$2.log" 2>&1 || status=$?
  if [ "$status" != 0 ]; then
    cat "$2.log" >&2
    fail "$1 exited with $status:"$'\n'"$(cat "$2")"
  fi
}

# 0. The Install section's build from the sources.
[ "$(blocks "## Install" sh-install "$tmp/blocks/install")" = 1 ] ||
  fail "README.md: the Install section needs one sh-install block"
mkdir "$tmp/copy" "$tmp/home"
git ls-files -z | xargs -0 cp --parents -t "$tmp/copy"
status=0
(cd "$tmp/copy" && HOME=$tmp/home bash -e -o pipefail "$tmp/blocks/install1") \
  >"$tmp/install1.log" 2>&1 || status=$?
[ "$status" = 0 ] || { tail -n 40 "$tmp/install1.log" >&2; fail "the Install block exited with $status"; }
"$tmp/home/.local/bin/kalvo" examples/sample | grep -qx 'TOTAL       N   10    2  123.450000' ||
  fail "the kalvo installed by the Install block did not list the example"
rm -rf "$tmp/copy"
took "Install from the sources"

# 1. The Use section.
n=$(blocks "## Use" sh "$tmp/blocks/use")
[ "$n" -ge 3 ] || fail "README.md: the Use section has $n sh blocks, not one per program"
for i in $(seq "$n"); do
  run "Use block $i" "$tmp/blocks/use$i"
done
took "Use: $n blocks"

# 2. The git diff recipe.
section="### Memory files in git"
[ "$(blocks "$section" gitattributes "$tmp/blocks/attr")" = 1 ] &&
  [ "$(blocks "$section" sh-git "$tmp/blocks/git")" = 1 ] &&
  [ "$(blocks "$section" "" "$tmp/blocks/diff")" = 1 ] ||
  fail "README.md: \"$section\" needs one gitattributes, one sh-git and one plain block"
repo=$tmp/repo
git init -q "$repo"
(
  cd "$repo"
  git config user.name ci && git config user.email ci@example.invalid
  cp "$tmp/blocks/attr1" .gitattributes
  bash -e "$tmp/blocks/git1"
  cp "$src/examples/SAMPLE.MEM" SAMPLE.MEM
  git add .gitattributes SAMPLE.MEM && git commit -qm one
  # The second version: TOTAL 123.45 becomes 99.5, the rest byte for byte.
  kalvo-export --raw -f jsonl SAMPLE.MEM | sed 's/"value":123.45,/"value":99.5,/' |
    kalvo-import -o SAMPLE.MEM
  if cmp -s SAMPLE.MEM "$src/examples/SAMPLE.MEM"; then
    echo "readme: the second version is the first" >&2
    exit 1
  fi
  git commit -qam two
  git diff HEAD~1 >"$tmp/diff.out"
) || fail "the two-commit repository of the diff recipe"
grep -E '^[-+]' "$tmp/diff.out" | grep -Ev '^(---|\+\+\+) ' >"$tmp/diff.lines" || true
if ! cmp -s "$tmp/diff.lines" "$tmp/blocks/diff1"; then
  cat "$tmp/diff.out" >&2
  fail "git diff HEAD~1 with the README's recipe shows other lines than the README"
fi
took "git diff recipe"

# 3. The library's example against the build installed into a prefix.
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; fail "cmake --install $build"; }
[ "$(blocks "## The library" c "$tmp/blocks/c")" = 1 ] &&
  [ "$(blocks "## The library" sh-library "$tmp/blocks/lib")" = 1 ] ||
  fail "README.md: the library section needs one c and one sh-library block"
cp "$tmp/blocks/c1" "$work/vars.c"
pc=$(find "$prefix" -name kalvo.pc -printf '%h\n' | head -n 1)
[ -n "$pc" ] || fail "the install put no kalvo.pc under $prefix"
sed "s|PREFIX|$prefix|g" "$tmp/blocks/lib1" >"$tmp/blocks/lib1.sh"
PKG_CONFIG_PATH=$pc run "the library block" "$tmp/blocks/lib1.sh"
grep -qx 'TOTAL N 10 2' "$tmp/blocks/lib1.sh.log" ||
  { cat "$tmp/blocks/lib1.sh.log" >&2; fail "the library example did not list TOTAL"; }
(cd "$work" && ./vars examples/SAMPLE.MEM) >/dev/null 2>&1 &&
  fail "the shared build ran without LD_LIBRARY_PATH, which the README says it needs"
(cd "$work" && ./vars-static examples/SAMPLE.MEM | grep -qx 'CUSTNAME C 20 0') ||
  fail "the static build of the library example"
took "library example"

# 4. The Python section, with the build's module.
n=$(blocks "## Python" python "$tmp/blocks/py")
[ "$n" -ge 1 ] || fail "README.md: the Python section has no python block"
[ -d "$build/python/kalvo" ] || fail "$build has no Python module (pybind11-dev, python3-dev)"
for i in $(seq "$n"); do
  status=0
  (cd "$work" && PYTHONPATH=$build/python timeout 120 /usr/bin/python3 "$tmp/blocks/py$i") \
    >"$tmp/py$i.log" 2>&1 || status=$?
  [ "$status" = 0 ] || { cat "$tmp/py$i.log" >&2; fail "Python block $i exited with $status"; }
done
took "Python: $n blocks"
echo "readme: every README command ran"
