#!/usr/bin/env bash
# abi/check_dependencies.sh LIBKALVO1_DEB LIBKALVO_DEV_DEB: the dependency
# that dpkg-shlibdeps gives a program built against these packages, from
# libkalvo1's symbols file: libkalvo1 (>= 1.1.0) for one that calls only
# KALVO_1.0 functions (examples/list_vars.c), libkalvo1 (>= 1.2.0) for one
# that calls a KALVO_1.2 function (abi/uses_1_2.c). Also that the package
# carries packaging/libkalvo1/symbols and that it lists exactly the
# library's symbols (dpkg-gensymbols -c4). .ci/package.sh runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

fail() {
  echo "check_dependencies: FAIL: $*" >&2
  exit 1
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A package build tree, as dpkg-shlibdeps knows one: the library's package
# unpacked with its control files (DEBIAN/symbols), the programs in another.
mkdir "$tmp/debian"
dpkg-deb -R "$1" "$tmp/debian/libkalvo1"
dpkg-deb -x "$2" "$tmp/dev"
printf 'Source: kalvo\n\nPackage: uses\nArchitecture: any\n' >"$tmp/debian/control"
cmp "$tmp/debian/libkalvo1/DEBIAN/symbols" packaging/libkalvo1/symbols ||
  fail "libkalvo1's DEBIAN/symbols is not packaging/libkalvo1/symbols"
lib=$(find "$tmp/debian/libkalvo1" -name libkalvo.so.1)
[ -n "$lib" ] || fail "libkalvo1 holds no libkalvo.so.1"
version=$(dpkg-deb --field "$1" Version)

(cd "$tmp" && dpkg-gensymbols -c4 -q -plibkalvo1 -v"$version" -Pdebian/libkalvo1 \
  -I"$src/packaging/libkalvo1/symbols" -O"$tmp/symbols.out") ||
  fail "packaging/libkalvo1/symbols does not list exactly the symbols of libkalvo.so.1 (dpkg-gensymbols -c4)"

# needs SOURCE PROGRAM EXPECTED: PROGRAM built from SOURCE depends on EXPECTED.
needs() {
  local binary=$tmp/debian/uses/usr/bin/$2 got
  mkdir -p "$(dirname "$binary")" "$tmp/debian/uses/DEBIAN"
  cc -std=c99 -Wall -Wextra -Werror -I"$tmp/dev/usr/include" "$1" "$lib" -o "$binary"
  got=$(cd "$tmp" && dpkg-shlibdeps -O -l"$(dirname "$lib")" "debian/uses/usr/bin/$2" |
    sed -n 's/^shlibs:Depends=//p' | tr ',' '\n' | sed -n 's/^ *\(libkalvo1 .*\)/\1/p')
  [ "$got" = "$3" ] || fail "dpkg-shlibdeps gives $2 '${got:-no libkalvo1}', not '$3'"
  echo "check_dependencies: ok   $2 depends on $3"
}
needs examples/list_vars.c list_vars 'libkalvo1 (>= 1.1.0)'
needs abi/uses_1_2.c uses_1_2 'libkalvo1 (>= 1.2.0)'
