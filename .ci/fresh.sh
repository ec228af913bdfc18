#!/usr/bin/env bash
# CI stage: the README's two Quick start commands on a fresh machine. A
# minimal Debian 12 root holds only the packages that a new machine of the
# project's kind has and the commands use (the "image" lines of build and
# test in tools/prerequisites.txt); a clean clone of this checkout's commit
# goes into it, and each command runs there exactly as the README writes it,
# as root, in a mount and PID namespace of its own. Either one failing, or
# the test run skipping a test, fails the stage.
#
# The root is made once with mmdebstrap and kept as a tarball outside the
# checkout (KALVO_FRESH_CACHE, default /var/cache/kalvo-ci), named by its
# package list, so later runs only unpack it. The unpacked root is removed
# at the end, also on failure; the commands' output stays in build-fresh/.
#   KALVO_FRESH_TIMEOUT  seconds for each command (default 900)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
started=$SECONDS
cache=${KALVO_FRESH_CACHE:-/var/cache/kalvo-ci}
limit=${KALVO_FRESH_TIMEOUT:-900}

fail() {
  echo "fresh: FAIL: $*" >&2
  exit 1
}
took() {
  printf 'fresh: %-40s %4d s\n' "$1" $((SECONDS - started))
}

[ "$(id -u)" = 0 ] || fail "needs root (mmdebstrap, chroot and mounts)"
tools/prerequisites.sh install fresh

# The commands: the sh blocks of the README's Quick start, in order.
commands=$src/build-fresh
rm -rf "$commands"
mkdir -p "$commands"
awk -v dir="$commands" '
  /^## / { quick = ($0 == "## Quick start") }
  quick && /^```sh$/ { n++; block = 1; next }
  block && /^```$/ { block = 0; next }
  block { print > (dir "/" n ".sh") }' README.md
[ -s "$commands/1.sh" ] && [ -s "$commands/2.sh" ] ||
  fail "README.md: the Quick start section has no two sh blocks"

# The root's tarball, made when its package list is new.
packages=$(tools/prerequisites.sh list --image build test | sort | tr '\n' ',')
packages=${packages%,}
mirrors=(
  "deb http://deb.debian.org/debian bookworm main"
  "deb http://deb.debian.org/debian bookworm-updates main"
  "deb http://deb.debian.org/debian-security bookworm-security main"
)
key=$(printf '%s\n' apt "$packages" "${mirrors[@]}" | sha256sum | cut -c1-16)
tarball=$cache/fresh-root-$key.tar
if [ ! -f "$tarball" ]; then
  mkdir -p "$cache"
  rm -rf "$cache"/fresh-root-*.tar "$cache"/partial-*.tar
  echo "fresh: making the root ($packages)"
  # mmdebstrap tells the output's format by its extension.
  part=$cache/partial-$key.tar
  mmdebstrap --quiet --variant=apt --include="$packages" bookworm "$part" "${mirrors[@]}" ||
    { rm -rf "$part"; fail "mmdebstrap"; }
  mv "$part" "$tarball"
  took "root made"
fi

root=$(mktemp -d "${TMPDIR:-/var/tmp}/kalvo-fresh.XXXXXX")
cleanup() {
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$tarball"
# The clone is of the commit, as a new user would get it; the name server
# is the machine's, for the test command's apt-get.
git clone --quiet --no-hardlinks "$src" "$root/root/kalvo"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
cp "$commands/1.sh" "$commands/2.sh" "$root/root/"
took "root unpacked"

# run N: the README's command N in the root, its output kept in the
# stage's folder and shown on failure. /proc, /dev/shm and /dev/pts are
# mounted inside the namespace only, so no mount outlives the command; the
# machine's own /dev is never bound into the root.
run() {
  local n=$1 status=0
  local log=$commands/$n.log
  timeout "$limit" unshare --mount --pid --fork --propagation private /bin/sh -c '
    root=$1
    mount -t proc proc "$root/proc" &&
      mount -t tmpfs -o mode=1777,size=1g tmpfs "$root/dev/shm" &&
      mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts" &&
      exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/sh -c "cd /root/kalvo && sh -e /root/$2.sh"' sh "$root" "$n" >"$log" 2>&1 ||
    status=$?
  if [ "$status" != 0 ]; then
    tail -n 60 "$log" >&2
    fail "README command $n exited with $status: $(cat "$commands/$n.sh")"
  fi
  took "README command $n"
}

run 1
grep -q '^\*\* EXAMPLES/SAMPLE.MEM \*\*' "$commands/1.log" ||
  { tail -n 20 "$commands/1.log" >&2; fail "command 1 did not list the bundled example"; }
run 2
grep -q '^100% tests passed' "$commands/2.log" ||
  { tail -n 40 "$commands/2.log" >&2; fail "command 2 did not end with 100% tests passed"; }
if grep -Eq '\*\*\*Skipped|Not Run|tests skipped' "$commands/2.log"; then
  grep -E 'Skipped|Not Run' "$commands/2.log" >&2
  fail "command 2 skipped tests"
fi
grep -E '^(100% tests passed|Total Test time)' "$commands/2.log"
took "done"
