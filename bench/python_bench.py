"""The kalvo Python module beside what a Python user has without it, on the
same file, interleaved: kalvo.read against kalvo-export --format=jsonl read
into [json.loads(line) for line in f], and kalvo.read_frame against
pandas.read_csv of the export's CSV. Prints the medians and their ratios.

Usage: python_bench.py KALVO_EXPORT FILE RUNS (run by bench/run.sh, with
PYTHONPATH at the built module)
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import kalvo
import pandas


def timed(call):
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def main():
    export, path, runs = os.path.abspath(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    folder = os.path.dirname(os.path.abspath(path))
    name = os.path.basename(path)

    def json_lines():
        with subprocess.Popen([export, "--format=jsonl", name], cwd=folder,
                              stdout=subprocess.PIPE) as proc:
            records = [json.loads(line) for line in proc.stdout]
        if proc.returncode != 0:
            raise SystemExit(f"kalvo-export exited {proc.returncode}")
        return records

    with tempfile.TemporaryDirectory() as tmp:
        csv = os.path.join(tmp, "export.csv")
        subprocess.run([export, "--format=csv", f"--output={csv}", name], cwd=folder, check=True)
        cases = {
            "read": lambda: kalvo.read(path),
            "jsonl": json_lines,
            "frame": lambda: kalvo.read_frame(path),
            "csv": lambda: pandas.read_csv(csv, keep_default_na=False),
        }
        times = {case: [] for case in cases}
        counts = {}
        for i in range(runs):
            order = list(cases) if i % 2 == 0 else list(reversed(cases))
            for case in order:
                seconds, result = timed(cases[case])
                times[case].append(seconds)
                counts[case] = len(result)
                del result
    if len(set(counts.values())) != 1:
        raise SystemExit(f"the four ways read different counts of variables: {counts}")
    med = {case: statistics.median(t) * 1000 for case, t in times.items()}

    def row(*cells):
        print("%-50s %-12s %-12s %-7s %-20s %s" % cells)

    print(f"\nThe Python module, {counts['read']} variables, medians of {runs} runs each")
    row("comparison", "kalvo", "baseline", "ratio", "goal", "met")
    for label, ours, theirs in (("kalvo.read / export jsonl + json.loads", "read", "jsonl"),
                                ("kalvo.read_frame / pandas.read_csv of the csv", "frame", "csv")):
        ratio = med[ours] / med[theirs]
        row(label, f"{med[ours]:.1f} ms", f"{med[theirs]:.1f} ms", f"{ratio:.3f}", "<= 0.5",
            "yes" if ratio <= 0.5 else "NO")


if __name__ == "__main__":
    main()
