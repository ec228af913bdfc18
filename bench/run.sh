#!/usr/bin/env bash
# Measures kalvo against the stdio baseline lister: generates the inputs,
# builds, runs both interleaved several times and prints medians, ratios,
# peak RSS, instruction counts (callgrind) and the micro-benchmarks. Then
# kalvo-export beside kalvo's listing: the big file in every format, its
# time over the listing's and its peak RSS; kalvo-import beside the export,
# reading back the big file's JSON Lines (and CSV) into a memory file; a
# durable batch of the public API writing 1,000 small files beside cp -r and
# sync -f of the same files. Then the Python module (bench/python_bench.py),
# and the code-page guess beside the export.
#
#   bench/run.sh            the full measurement (a few minutes)
#   bench/run.sh --quick    small inputs and few runs: checks that it all works
#
# RUNS=n sets the timed runs of each program (default 7, quick 3);
# BENCH_BUILD=dir the build folder (default build-bench).
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
quick=0
[ "${1:-}" = "--quick" ] && quick=1

if [ $quick = 1 ]; then
  runs=${RUNS:-3}
  big=20000 mid=2000 few=200 many=400
  micro_args=(--benchmark_min_time=0.01)
else
  runs=${RUNS:-7}
  big=1000000 mid=100000 few=10000 many=20000
  micro_args=()
fi

for tool in cmake valgrind; do
  command -v $tool >/dev/null || { echo "bench/run.sh needs $tool" >&2; exit 1; }
done

echo "== building in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVO_BUILD_BENCH=ON \
  -DKALVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j --target kalvo kalvo-export stdio_lister make_bench_inputs measure_run \
  kalvo_micro batch_write >/dev/null
# kalvo-import is left out of a build without simdjson.
have_import=1
cmake --build "$build" -j --target kalvo-import >/dev/null 2>&1 || have_import=0
import=$build/bin/kalvo-import
kalvo=$build/bin/kalvo
export=$build/bin/kalvo-export
baseline=$build/bench/stdio_lister
measure=$build/bench/measure_run

inputs=$build/inputs-$big-$few-$many
if [ ! -f "$inputs/done" ]; then
  echo "== generating inputs in $inputs"
  rm -rf "$inputs"
  mkdir -p "$inputs"
  "$build/bench/make_bench_inputs" "$inputs" $big $mid $few $many
  touch "$inputs/done"
fi

# The batch's sources, as many in a quick run: small memory files of the benchmark mix (about 350
# bytes each), in a folder of their own.
batch=1000
batch_src=$build/inputs-batch-$batch/few
if [ ! -f "$build/inputs-batch-$batch/done" ]; then
  rm -rf "$build/inputs-batch-$batch"
  mkdir -p "$build/inputs-batch-$batch"
  "$build/bench/make_bench_inputs" "$build/inputs-batch-$batch" 0 0 "$batch" 0
  touch "$build/inputs-batch-$batch/done"
fi
batch_files=("$batch_src"/*.mem)

# The listings must agree before their times mean anything.
cd "$inputs"
if ! cmp -s <("$kalvo" BIG.MEM) <("$baseline" BIG.MEM); then
  echo "kalvo and the baseline list BIG.MEM differently" >&2
  exit 1
fi
cd "$inputs/few"
few_files=(*.mem)
k_lines=$("$kalvo" "${few_files[@]}" | wc -l)
b_lines=$("$baseline" "${few_files[@]}" | wc -l)
if [ "$k_lines" != "$b_lines" ] || [ "$k_lines" != $((few * 9)) ]; then
  echo "many files: kalvo printed $k_lines lines, the baseline $b_lines" >&2
  exit 1
fi
cd "$inputs/many"
many_files=(*.mem)
# The export must hold every variable before its time means anything.
cd "$inputs"
x_lines=$("$export" --format=jsonl BIG.MEM | wc -l)
if [ "$x_lines" != "$big" ]; then
  echo "kalvo-export wrote $x_lines JSON lines for BIG.MEM, not $big" >&2
  exit 1
fi
formats=(json jsonl csv sql)
# What the import reads: the export of the big file; and the batch's small
# files exported with --raw, which kalvo-import --directory writes back.
if [ $have_import = 1 ]; then
  for f in jsonl csv; do
    [ -f "$inputs/BIG.$f" ] || "$export" --format=$f BIG.MEM >"$inputs/BIG.$f"
  done
  # One record of each (csv: its header row too), for the import's start-up.
  head -n 1 "$inputs/BIG.jsonl" >"$inputs/ONE.jsonl"
  head -n 2 "$inputs/BIG.csv" >"$inputs/ONE.csv"
  batch_jsonl=$build/inputs-batch-$batch/all.jsonl
  (cd "$batch_src" && "$export" -f jsonl --raw ./*.mem) >"$batch_jsonl"
fi

# measure NAME DIR COMMAND...: one timed run; appends its microseconds to
# the file times.NAME and its peak RSS to rss.NAME.
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
# Where the programs' output goes: a null device of the bench's own, made in
# its folder when it may make device nodes (the machine's /dev is left
# alone); else standard output goes to /dev/null and the import writes a
# regular file.
sink=$build/bench-sink
rm -f "$sink"
if [ "$(id -u)" = 0 ] && mknod "$sink" c 1 3 2>/dev/null; then
  export KALVO_BENCH_SINK=$sink
  import_out=$sink
else
  unset KALVO_BENCH_SINK
  import_out=$build/bench-import.mem
fi

measure() {
  local name=$1 dir=$2
  shift 2
  local line
  line=$(cd "$dir" && "$measure" "$@")
  echo "${line% *}" >>"$results/times.$name"
  echo "${line#* }" >>"$results/rss.$name"
}
median() { sort -n "$results/times.$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
max_rss() { sort -n "$results/rss.$1" | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# pair_ratio NAME OTHER: the median over the runs of NAME's time over OTHER's
# in the same run.
pair_ratio() {
  paste "$results/times.$1" "$results/times.$2" | awk '{ print $1 / $2 }' | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }
# spread NAME: the fastest, median and slowest of NAME's runs, in ms.
spread() {
  sort -n "$results/times.$1" | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.0f/%.0f/%.0f", v[1] / 1000, m / 1000, v[NR] / 1000 }'
}

echo "== timing: $runs runs of each, interleaved"
for ((i = 0; i < runs; ++i)); do
  # Alternate which program goes first, so that neither always runs on a
  # warmer or colder machine.
  order=(k b)
  ((i % 2 == 0)) || order=(b k)
  for who in "${order[@]}"; do
    prog=$kalvo
    [ $who = b ] && prog=$baseline
    measure ${who}_big "$inputs" "$prog" BIG.MEM
  done
  # Each format side by side with a listing of its own, so that the pair
  # sees the same load on the machine.
  for f in "${formats[@]}"; do
    measure kx_$f "$inputs" "$kalvo" BIG.MEM
    measure x_$f "$inputs" "$export" --format=$f BIG.MEM
  done
  # The import beside the export of the same file (the sink is written
  # through, as a device; a regular file is replaced at each run).
  if [ $have_import = 1 ]; then
    measure i_jsonl "$inputs" "$import" -o "$import_out" BIG.jsonl
    measure x2_jsonl "$inputs" "$export" --format=jsonl BIG.MEM
    measure i_csv "$inputs" "$import" -o "$import_out" BIG.csv
  fi
  for who in "${order[@]}"; do
    prog=$kalvo
    [ $who = b ] && prog=$baseline
    measure ${who}_few "$inputs/few" "$prog" "${few_files[@]}"
    measure ${who}_many "$inputs/many" "$prog" "${many_files[@]}"
  done
  # The batch and the copy each write into a new folder beside the
  # sources, on the same file system, and each copy is checked.
  for who in "${order[@]}"; do
    to=$(mktemp -d "$build/batch-out-XXXXXX")
    if [ $who = k ]; then
      measure batch "$build" "$build/bench/batch_write" "$to" "${batch_files[@]}"
    else
      rmdir "$to"
      measure copy "$build" sh -c 'cp -r "$1" "$2" && sync -f "$2"' sh "$batch_src" "$to"
    fi
    if ! diff -r "$batch_src" "$to" >/dev/null; then
      echo "the files written ($who) differ from their sources" >&2
      exit 1
    fi
    rm -rf "$to"
  done
  # kalvo-import --directory of the same files, beside the same copies.
  if [ $have_import = 1 ]; then
    to=$(mktemp -d "$build/batch-out-XXXXXX")
    measure import_dir "$build" "$import" --directory "$to" "$batch_jsonl"
    if ! diff -r "$batch_src" "$to" >/dev/null; then
      echo "the files kalvo-import --directory wrote differ from their sources" >&2
      exit 1
    fi
    rm -rf "$to"
  fi
done

echo "== counting instructions (callgrind)"
instructions() {
  local out=$results/callgrind.$1
  shift
  (cd "$inputs" && valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1)
  awk '/^summary:/ { print $2 }' "$out"
}
k_mid=$(instructions k_mid "$kalvo" MID.MEM)
k_empty=$(instructions k_empty "$kalvo" EMPTY.MEM)
b_mid=$(instructions b_mid "$baseline" MID.MEM)
b_empty=$(instructions b_empty "$baseline" EMPTY.MEM)
per_var() { awk -v a="$1" -v e="$2" -v n="$mid" 'BEGIN { printf "%.0f", (a - e) / n }'; }
# The import's instructions per record: the big export's run less a
# one-record run, over the records between them.
if [ $have_import = 1 ]; then
  for f in jsonl csv; do
    i_big=$(instructions i_big_$f "$import" -o "$import_out" BIG.$f)
    i_one=$(instructions i_one_$f "$import" -o "$import_out" ONE.$f)
    printf -v "i_per_$f" '%s' "$(awk -v a="$i_big" -v e="$i_one" -v n="$big" \
      'BEGIN { printf "%.0f", (a - e) / (n - 1) }')"
  done
fi

k_big=$(median k_big) b_big=$(median b_big)
k_few=$(median k_few) b_few=$(median b_few)
k_many=$(median k_many) b_many=$(median b_many)
kib_to_mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

rss_k=$(max_rss k_big) rss_b=$(max_rss b_big)
k_per=$(per_var "$k_mid" "$k_empty") b_per=$(per_var "$b_mid" "$b_empty")

# row LABEL KALVO BASELINE RATIO GOAL MET
row() { printf '%-50s %-12s %-12s %-7s %-20s %s\n' "$@"; }
# met VALUE LIMIT: "yes" when VALUE <= LIMIT
met() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l) ? "yes" : "NO" }'; }

echo
echo "Results: medians of $runs runs each ($(nproc) cores)"
row comparison kalvo baseline ratio goal met
r=$(ratio "$k_big" "$b_big")
row "one big file, $big variables, to a null device" "$(ms "$k_big")" "$(ms "$b_big")" "$r" \
  "<= 0.25 (aim 0.15)" "$(met "$r" 0.25)"
row "peak RSS on the big file" "$(kib_to_mib "$rss_k")" "$(kib_to_mib "$rss_b")" "" "<= 10 MiB" \
  "$(met "$rss_k" 10240)"
r=$(ratio "$k_few" "$b_few")
row "many files, $few small ones as *.mem" "$(ms "$k_few")" "$(ms "$b_few")" "$r" "<= 1.0" \
  "$(met "$r" 1.0)"
r=$(ratio "$k_many" "$k_few")
row "scaling, $many files over $few (kalvo)" "$(ms "$k_many")" "$(ms "$k_few")" "$r" "<= 2.4" \
  "$(met "$r" 2.4)"
row "scaling, $many files over $few (baseline)" "$(ms "$b_many")" "$(ms "$b_few")" \
  "$(ratio "$b_many" "$b_few")" "" ""
r=$(ratio "$k_mid" "$b_mid")
row "instructions, $mid variables (whole run)" "$k_mid" "$b_mid" "$r" "<= 0.15 (aim 0.10)" \
  "$(met "$r" 0.15)"
row "instructions per variable (less start-up)" "$k_per" "$b_per" "$(ratio "$k_per" "$b_per")" "" ""

echo
echo "kalvo-export beside kalvo's listing, $big variables, to a null device"
row comparison kalvo-export "kalvo list" ratio goal met
# Each format over the listing run just before it: the median of the ratios.
for f in "${formats[@]}"; do
  r=$(pair_ratio x_$f kx_$f)
  row "one big file as $f" "$(ms "$(median x_$f)")" "$(ms "$(median kx_$f)")" "$r" "<= 1.5" \
    "$(met "$r" 1.5)"
  rss=$(max_rss x_$f)
  row "$f: peak RSS" "$(kib_to_mib "$rss")" "$(kib_to_mib "$rss_k")" "" "<= 10 MiB" \
    "$(met "$rss" 10240)"
done
if [ $have_import = 1 ]; then
  echo
  echo "kalvo-import beside kalvo-export, $big variables, the export's output read back"
  row comparison kalvo-import kalvo-export ratio goal met
  # The import reads on one thread (real files are small, and threads made
  # it slower on a busy machine); the export of one big file uses every
  # processor. So the time beside the export is shown for the record, and
  # the import is held to its instructions per record below.
  r=$(ratio "$(median i_jsonl)" "$(median x2_jsonl)")
  row "jsonl in, memory file out (export: the reverse)" "$(ms "$(median i_jsonl)")" \
    "$(ms "$(median x2_jsonl)")" "$r" "" ""
  for f in jsonl csv; do
    rss=$(max_rss i_$f)
    row "$f: peak RSS" "$(kib_to_mib "$rss")" "" "" "<= 8 MiB" "$(met "$rss" 8192)"
  done
  row "csv: time" "$(ms "$(median i_csv)")" "" "" "" ""
  row "jsonl: instructions per record (callgrind)" "$i_per_jsonl" "" "" "<= 2000" \
    "$(met "$i_per_jsonl" 2000)"
  row "csv: instructions per record (callgrind)" "$i_per_csv" "" "" "<= 1800" \
    "$(met "$i_per_csv" 1800)"
else
  echo "kalvo-import not built (libsimdjson-dev missing): not measured"
fi

# beside_copy TITLE LABEL NAME: the table of NAME's runs beside the copies'.
beside_copy() {
  local r
  echo
  echo "$1 beside cp -r + sync -f: $batch files"
  row comparison "$2" "cp + sync" ratio goal met
  r=$(pair_ratio "$3" copy)
  row "min / median / max" "$(spread "$3")" "$(spread copy)" "" "" ""
  row "every file byte-identical, median of the pairs" "$(ms "$(median "$3")")" \
    "$(ms "$(median copy)")" "$r" "<= 1.5" "$(met "$r" 1.5)"
}
beside_copy "A durable batch (bench/batch_write, kalvo.h alone)" batch batch
if [ $have_import = 1 ]; then
  beside_copy "kalvo-import --directory (one durable batch)" import import_dir
fi

# The Python module (when it is built: it needs pybind11-dev and pandas).
if [ -f "$build/python/kalvo/__init__.py" ] && /usr/bin/python3 -c 'import pandas' 2>/dev/null; then
  cmake --build "$build" -j --target kalvo_python >"$build/python-build.log" 2>&1 ||
    { cat "$build/python-build.log"; exit 1; }
  PYTHONPATH=$build/python /usr/bin/python3 "$root/bench/python_bench.py" "$export" \
    "$inputs/BIG.MEM" "$runs"
  # Many files: read_frame and write of 1,000, and Dask's group-by of 4,000.
  PYTHONPATH=$build/python /usr/bin/python3 "$root/bench/python_many_bench.py" \
    "$build/python-many" "$runs"
else
  echo "(the Python module is not built: install pybind11-dev and python3-pandas to measure it)"
fi
# The code-page guess: its accuracy on a corpus of held-out CLDR text
# (tools/code_pages/accuracy.py), then on one file of twelve texts of that
# corpus: its time beside the export's (the file many times over, in one
# run each) and its instructions (guess_corpus with the file, less without)
# beside the export's.
echo
echo "kalvo_guess (the code page of a file) beside kalvo-export"
if [ "$(dpkg-query -W -f='${Status}' unicode-cldr-core 2>/dev/null)" = "install ok installed" ]; then
  cmake --build "$build" -j --target guess_corpus >/dev/null
  guess=$build/bench/guess_corpus
  guess_files=100
  [ $quick = 1 ] && guess_files=10
  guess_out=$results/guess.accuracy
  guess_met=yes
  /usr/bin/python3 "$root/tools/code_pages/accuracy.py" "$guess" $guess_files >"$guess_out" ||
    guess_met=NO
  cat "$guess_out"
  /usr/bin/python3 "$root/tools/code_pages/accuracy.py" --sample >"$results/guess.sample"
  "$guess" --mem "$results/GUESS.MEM" <"$results/guess.sample"
  # The same file of twelve texts, guessed and exported $few times over.
  mkdir -p "$results/guess_files"
  for ((i = 1; i <= few; ++i)); do
    cp "$results/GUESS.MEM" "$results/guess_files/G$i.MEM"
    cat "$results/guess.sample"
  done >"$results/guess.many"
  for ((i = 0; i < runs; ++i)); do
    measure x_guess "$results/guess_files" "$export" -e CP850 --format=jsonl G*.MEM
  done
  guess_ns=$("$guess" <"$results/guess.many" | awk '/^#/ { print $2 }')
  guess_us=$(awk -v ns="$guess_ns" 'BEGIN { printf "%.1f", ns / 1000 }')
  export_us=$(awk -v t="$(median x_guess)" -v n=$few 'BEGIN { printf "%.1f", t / n }')
  g_one=$(instructions g_one "$guess" <"$results/guess.sample")
  g_none=$(instructions g_none "$guess" </dev/null)
  x_one=$(instructions x_one "$export" -e CP850 --format=jsonl "$results/GUESS.MEM")
  echo
  row comparison kalvo_guess kalvo-export ratio goal met
  row "time per file, that file $few times" "$guess_us us" "$export_us us" \
    "$(ratio "$guess_us" "$export_us")" "< 1" "$(met "$guess_us" "$export_us")"
  row "instructions, one file of twelve texts" "$((g_one - g_none))" "$x_one" \
    "$(ratio $((g_one - g_none)) "$x_one")" "< 1" "$(met $((g_one - g_none)) "$x_one")"
  row "accuracy goals" "" "" "" "all met" "$guess_met"
else
  echo "(unicode-cldr-core is not installed: tools/prerequisites.sh install bench)"
fi
[ $quick = 1 ] && echo "(--quick: small inputs; the figures only show that the measurement runs)"

echo
echo "== micro-benchmarks"
"$build/bench/kalvo_micro" "${micro_args[@]}"
