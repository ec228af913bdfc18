#!/bin/sh
# The Debian packages of tools/prerequisites.txt, by what needs them.
#
#   tools/prerequisites.sh list [--image|--extra] WHAT...
#       the packages that WHAT needs, one a line (--image: only those that a
#       new machine of the project's kind has; --extra: only the others)
#   tools/prerequisites.sh missing WHAT...
#       those of them that are not installed
#   tools/prerequisites.sh install WHAT...
#       installs the missing ones: as root, apt-get update first, Debian
#       packages only; without root it names them and fails
#
# WHAT is build, test or release (every package of that need), or the name
# of a CI stage (format, release, package, windows, cross, bench, sanitize,
# fuzz, fresh, api, readme).
set -eu
list_file=$(dirname "$0")/prerequisites.txt

usage() {
  echo "usage: $0 list [--image|--extra] WHAT... | missing WHAT... | install WHAT..." >&2
  exit 2
}

# packages ORIGIN WHAT...: the packages of the list that WHAT needs.
packages() {
  origin=$1
  shift
  awk -v origin="$origin" -v what=" $* " '
    /^[ \t]*(#|$)/ { next }
    {
      if (origin != "" && $2 != origin) next
      hit = index(what, " " $3 " ") > 0
      for (i = 4; i <= NF && !hit; i++) hit = index(what, " " $i " ") > 0
      if (hit) print $1
    }' "$list_file"
}

missing() {
  for p in $(packages "" "$@"); do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || echo "$p"
  done
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in
list)
  origin=
  case ${1-} in
  --image) origin=image; shift ;;
  --extra) origin=extra; shift ;;
  esac
  [ $# -ge 1 ] || usage
  packages "$origin" "$@"
  ;;
missing)
  [ $# -ge 1 ] || usage
  missing "$@"
  ;;
install)
  [ $# -ge 1 ] || usage
  need=$(missing "$@" | tr '\n' ' ')
  [ -n "$need" ] || exit 0
  if [ "$(id -u)" != 0 ]; then
    echo "prerequisites.sh: missing Debian packages: $need" >&2
    echo "prerequisites.sh: install them as root: apt-get install $need" >&2
    exit 1
  fi
  echo "prerequisites.sh: installing $need"
  # Packages such as postgresql would start a server of their own; the
  # tests start throwaway ones, so none is started here (policy-rc.d).
  policy=
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' >"$policy"
    chmod +x "$policy"
  fi
  status=0
  {
    apt-get -o DPkg::Lock::Timeout=300 update &&
      DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y \
        --no-install-recommends $need
  } </dev/null || status=$?
  [ -z "$policy" ] || rm -f "$policy"
  exit "$status"
  ;;
*)
  usage
  ;;
esac
