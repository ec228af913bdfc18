"""The kalvo Python module over many real-sized files (about 500 bytes, 14
variables each): read_frame of them all in one call against kalvo.read of
each in a loop, kalvo.write of each against cp -r plus sync -f of the same
files, and with Dask (python3-dask, python3-distributed) a group-by over
4,000 files on 1, 2 and 4 workers. Prints the medians and their ratios.

Usage: python_many_bench.py FOLDER RUNS (run by bench/run.sh, with
PYTHONPATH at the built module; FOLDER is emptied and filled)
"""

import datetime
import os
import shutil
import statistics
import subprocess
import sys
import time

import kalvo


def variables(i):
    out = {}
    for k in range(14):
        kind = (i + k) % 4
        name = f"V{k:02d}"
        if kind == 0:
            out[name] = f"customer {i} line {k}"
        elif kind == 1:
            out[name] = i * 1.25 + k
        elif kind == 2:
            out[name] = datetime.date(1990, 1, 1) + datetime.timedelta(days=i + k)
        else:
            out[name] = (i + k) % 3 == 0
    return out


def median_ms(call, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


def row(*cells):
    print("%-50s %-12s %-12s %-7s %-10s %s" % cells)


def ratio_row(label, ours, theirs, goal):
    r = ours / theirs
    row(label, f"{ours:.1f} ms", f"{theirs:.1f} ms", f"{r:.3f}", f"<= {goal}",
        "yes" if r <= goal else "NO")


def make(folder, count):
    os.makedirs(folder, exist_ok=True)
    paths = [os.path.join(folder, f"F{i:05d}.MEM") for i in range(count)]
    for i, p in enumerate(paths):
        kalvo.write(p, variables(i), tail=b"\x1a")
    return paths


def many_files(folder, runs):
    paths = make(os.path.join(folder, "read"), 1000)
    loop = median_ms(lambda: [kalvo.read(p) for p in paths], runs)
    frame = median_ms(lambda: kalvo.read_frame(paths), runs)
    size = sum(os.path.getsize(p) for p in paths) // len(paths)
    print(f"\nThe Python module over 1,000 files of {size} bytes, medians of {runs} runs")
    row("comparison", "kalvo", "baseline", "ratio", "goal", "met")
    ratio_row("read_frame(1,000 files) / kalvo.read in a loop", frame, loop, 2.0)
    data = {p: kalvo.read(p) for p in paths}
    out = os.path.join(folder, "write")

    def write_all():
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        with kalvo.Batch() as batch:
            for p, vs in data.items():
                kalvo.write(os.path.join(out, os.path.basename(p)), vs, batch=batch)

    def copy_all():
        shutil.rmtree(out + ".cp", ignore_errors=True)
        subprocess.run(["cp", "-r", os.path.dirname(paths[0]), out + ".cp"], check=True)
        subprocess.run(["sync", "-f", out + ".cp"], check=True)

    ratio_row("kalvo.write of 1,000 files in a Batch / cp -r + sync -f", median_ms(write_all, runs),
              median_ms(copy_all, runs), 1.5)


def dask_group_by(folder, runs):
    try:
        import distributed
        import kalvo.dask
    except ImportError as e:
        print(f"(Dask not measured: {e})")
        return
    make(os.path.join(folder, "dask"), 4000)
    pattern = os.path.join(folder, "dask", "*.MEM")
    print("\nA group-by over 4,000 files with kalvo.dask (medians of "
          f"{runs} runs; efficiency against 1 worker, goal >= 60% at 4)")
    first = None
    for workers in (1, 2, 4):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=":0") as cluster, \
                distributed.Client(cluster):
            def group_by():
                frame = kalvo.dask.read_frame(pattern, usecols=["V0*"])
                return frame.groupby("type").width.sum().compute()
            group_by()  # the workers import kalvo once
            ms = median_ms(group_by, runs)
        first = first or ms
        print(f"{workers} worker(s): {ms:.1f} ms, efficiency {first / (ms * workers):.0%}")


def main():
    folder, runs = sys.argv[1], int(sys.argv[2])
    shutil.rmtree(folder, ignore_errors=True)
    many_files(folder, runs)
    dask_group_by(folder, runs)
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
