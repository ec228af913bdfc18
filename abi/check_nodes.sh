#!/usr/bin/env bash
# abi/check_nodes.sh LIBRARY: the symbol versions of a built libkalvo.so.1
# against libkalvo/kalvo.map, kalvo.h, the released baseline
# (abi/libkalvo.so.1.abi, of the release in abi/baseline-version) and
# libkalvo1's symbols file (packaging/libkalvo1/symbols). Fails when
#   - the map exports by wildcard, or a node does not inherit the one before;
#   - a function declared KALVO_API in kalvo.h is named in no node, or the
#     map names one that kalvo.h does not declare;
#   - the library exports a function at another node than the map's, or
#     without a version;
#   - a function of the baseline is at another node than in the baseline
#     (moved), or no longer exported;
#   - a function that the baseline lacks came without a minor version bump
#     past the baseline's release, or not in a node newer than that release
#     (and not newer than project()'s version);
#   - the symbols file names other functions or nodes than the map, or gives
#     a node's functions other versions than the first release with them.
# Run from the source folder; .ci/api.sh runs it on its build.
set -euo pipefail
cd "$(dirname "$0")/.."
lib=$1
map=libkalvo/kalvo.map
header=libkalvo/include/kalvo.h
baseline=abi/libkalvo.so.1.abi
symbols=packaging/libkalvo1/symbols

failed=0
bad() {
  echo "check_nodes: FAIL: $*" >&2
  failed=1
}
# newer A B: version A is newer than version B (dpkg's ordering).
newer() { dpkg --compare-versions "$1" gt "$2"; }

version=$(sed -n 's/^project(kalvo VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
released=$(cat abi/baseline-version)
minor() { echo "${1%.*}"; }
# The node of the first release after the baseline's.
next_node=KALVO_${released%%.*}.$(($(cut -d. -f2 <<<"$released") + 1))

# The map without comments: "NODE NAME" for each global name, and
# "NODE <PARENT" for each node (<- for none), in the map's order.
map_table=$(perl -0777 -pe 's{/\*.*?\*/}{}gs' "$map" | awk '
  /^[ \t]*[A-Za-z0-9_.]+[ \t]*\{/ { node = $1; sub(/\{.*/, "", node); section = ""; next }
  /global:/ { section = "global"; sub(/.*global:/, "") }
  /local:/ { section = "local"; sub(/.*local:/, "") }
  /\}/ { parent = $0; sub(/.*\}/, "", parent); gsub(/[ \t;]/, "", parent)
         print node, "<" (parent == "" ? "-" : parent); node = ""; next }
  node != "" && section == "global" {
    gsub(/;/, " "); for (i = 1; i <= NF; i++) print node, $i }')
nodes=$(awk '$2 ~ /^</ { print $1 }' <<<"$map_table")
names=$(awk '$2 !~ /^</' <<<"$map_table")

# The nodes: KALVO_MAJOR.MINOR of this major version, each newer than and
# inheriting the one before.
previous=-
for node in $nodes; do
  [[ $node =~ ^KALVO_([0-9]+)\.([0-9]+)$ ]] || { bad "$map: node $node is not KALVO_MAJOR.MINOR"; continue; }
  [ "${BASH_REMATCH[1]}" = "${version%%.*}" ] || bad "$map: node $node is not of major version ${version%%.*}"
  parent=$(awk -v n="$node" '$1 == n && $2 ~ /^</ { print substr($2, 2) }' <<<"$map_table")
  [ "$parent" = "$previous" ] || bad "$map: node $node inherits '$parent', not the node before it ('$previous')"
  [ "$previous" = - ] || newer "${node#KALVO_}" "${previous#KALVO_}" ||
    bad "$map: node $node is not newer than the node before it ($previous)"
  previous=$node
done

# No wildcard in a global list.
while read -r node name; do
  if [[ $name == *[][*?]* ]]; then bad "$map: node $node exports by wildcard: '$name' (name each function)"; fi
done <<<"$names"

# kalvo.h's KALVO_API functions and the map's names, both ways.
declared=$(grep -v '^#' "$header" | perl -0777 -ne 'print "$1\n" while /^KALVO_API\b[^;]*?\b(kalvo_\w+)\s*\(/mg' | sort)
named=$(awk '{ print $2 }' <<<"$names" | sort)
for name in $(comm -23 <(echo "$declared") <(echo "$named")); do
  bad "$header declares $name with KALVO_API, but $map names it in no node"
done
for name in $(comm -13 <(echo "$declared") <(echo "$named")); do
  bad "$map names $name, which $header does not declare with KALVO_API"
done
[ "$(wc -w <<<"$named")" = "$(sort -u <<<"$named" | wc -w)" ] || bad "$map names a function twice"

# node_of NAME TABLE: the node that a "NODE NAME" table gives NAME.
node_of() { awk -v n="$1" '$2 == n { print $1; exit }' <<<"$2"; }

# The library's exports: "NODE NAME" (- for no version), version
# definitions (ABS) left out.
exports=$(readelf --dyn-syms -W "$lib" | awk '
  $5 ~ /^(GLOBAL|WEAK)$/ && $7 != "UND" && $7 != "ABS" {
    name = $8; node = "-"
    if (split(name, p, "@@") == 2 || split(name, p, "@") == 2) { name = p[1]; node = p[2] }
    print node, name }')
while read -r node name; do
  [ -n "$name" ] || continue
  mapped=$(node_of "$name" "$names")
  if [ -z "$mapped" ]; then
    bad "libkalvo.so.1 exports $name at ${node/#-/no version}, but $map names it in no node"
  elif [ "$node" != "$mapped" ]; then
    bad "libkalvo.so.1 exports $name at ${node/#-/no version}, but $map names it in $mapped"
  fi
done <<<"$exports"
while read -r node name; do
  [ -z "$name" ] || [ -n "$(node_of "$name" "$exports")" ] || bad "$map names $name in $node, but libkalvo.so.1 does not export it"
done <<<"$names"

# Against the baseline: no function moved or gone; one that it lacks comes
# with a minor version bump and in a node newer than the release.
base=$(sed -n "s/.*<elf-symbol name='\([^']*\)' version='\([^']*\)'.*/\2 \1/p" "$baseline")
[ -n "$base" ] || bad "$baseline lists no versioned symbol"
while read -r node name; do
  [ -n "$name" ] || continue
  now=$(node_of "$name" "$exports")
  if [ -z "$now" ]; then
    bad "$name ($node in $baseline) is no longer exported"
  elif [ "$now" != "$node" ]; then
    bad "$name moved from $node ($baseline, release $released) to $now: a function stays in the node of the release that brought it"
  fi
done <<<"$base"
while read -r node name; do
  if [ -z "$name" ] || [ -n "$(node_of "$name" "$base")" ]; then continue; fi
  if ! newer "$(minor "$version")" "$(minor "$released")"; then
    bad "$name is new since the baseline's release $released, but project() says $version: a release that adds functions raises the minor version"
  fi
  if ! newer "${node#KALVO_}" "$(minor "$released")"; then
    bad "$name is new since release $released, but is in $node, a node of a release already made: add it to a new node $next_node (abi/README.md)"
  elif newer "${node#KALVO_}" "$(minor "$version")"; then
    bad "$name is in $node, a node newer than this version $version"
  fi
done <<<"$exports"

# The symbols file: " NAME@NODE VERSION" for each function and for each
# node itself, as dpkg-gensymbols writes them.
listed=$(awk '/^ / { split($1, p, "@"); print p[2], p[1], $2 }' "$symbols")
expected=$( (echo "$names"; for node in $nodes; do echo "$node $node"; done) | sort)
while read -r node name; do
  [ -z "$name" ] || bad "$map names $name in $node, but $symbols lacks $name@$node"
done < <(comm -23 <(echo "$expected") <(awk '{ print $1, $2 }' <<<"$listed" | sort))
while read -r node name; do
  [ -z "$name" ] || bad "$symbols lists $name@$node, which $map does not name in $node"
done < <(comm -13 <(echo "$expected") <(awk '{ print $1, $2 }' <<<"$listed" | sort))
for node in $nodes; do
  first=$(awk -v n="$node" '$1 == n { print $3 }' <<<"$listed" | sort -u)
  if [ "$(wc -w <<<"$first")" -gt 1 ]; then
    bad "$symbols gives the functions of $node different versions ($(paste -sd ' ' <<<"$first")): a node is one release's"
    continue
  fi
  [ -n "$first" ] || continue
  in_base=$(awk -v n="$node" '$1 == n' <<<"$base")
  if [ -n "$in_base" ]; then
    if newer "$first" "$released"; then
      bad "$symbols gives $node the version $first, after the baseline's release $released that has it"
    fi
  elif [ "$first" != "${node#KALVO_}.0" ]; then
    bad "$symbols gives $node the version $first, not ${node#KALVO_}.0, the release that brings it"
  fi
done

[ "$failed" = 0 ] || exit 1
echo "check_nodes: ok   $(wc -l <<<"$names") functions in $(wc -w <<<"$nodes") nodes ($(paste -sd ' ' <<<"$nodes")), each exported at its node, none moved since $released, the symbols file in step"
