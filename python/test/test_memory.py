"""kalvo.open streams: memory stays flat over a file of a million variables,
and the GIL is released while the library reads."""

import importlib.util
import os
import subprocess
import sys

from conftest import char, date, logical, num

MiB = 1024 * 1024


def big_file(path, count):
    block = b"".join(num(b"N%d" % i, i * 1.25) + char(b"C%d" % i, b"sixteen bytes ok")
                     + date(b"D%d" % i, 2447893.0 + i) + logical(b"L%d" % i, i & 1)
                     for i in range(250))
    with open(path, "wb") as f:
        for _ in range(count // 1000):
            f.write(block)


PEAK = """
import resource, sys, kalvo
def peak(): return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
with kalvo.open(sys.argv[1]) as r:  # warm up on a few variables
    next(r)
{warm}
before = peak()
n = 0
for v in {how}:
    n += {count}
print(n, peak() - before)
"""


def run_peak(path, how="kalvo.open(sys.argv[1])", count="1"):
    warm = "next(iter(kalvo.read_frame(sys.argv[1], chunksize=2)))" if "frame" in how else ""
    code = PEAK.format(how=how, count=count, warm=warm)
    out = subprocess.run([sys.executable, "-c", code, str(path)], check=True,
                         capture_output=True, text=True, env=os.environ)
    count, grown = out.stdout.split()
    return int(count), int(grown)


def test_open_keeps_peak_rss_flat_over_a_million_variables(tmp_path):
    path = tmp_path / "BIG.MEM"
    big_file(path, 1_000_000)
    count, grown = run_peak(path)
    assert count == 1_000_000
    assert grown < 10 * MiB, f"peak RSS grew by {grown / MiB:.1f} MiB"


def test_open_and_chunks_keep_peak_rss_flat_over_long_texts(tmp_path):
    path = tmp_path / "LONG.MEM"
    with open(path, "wb") as f:
        for i in range(1500):
            f.write(char(b"T%d" % i, bytes([0x41 + i % 26]) * 40000))
    ways = [("kalvo.open(sys.argv[1])", "1")]
    if importlib.util.find_spec("pandas") is not None:
        ways.append(("kalvo.read_frame(sys.argv[1], chunksize=8)", "len(v)"))
    for how, count in ways:
        n, grown = run_peak(path, how, count)
        assert n == 1500
        assert grown < 10 * MiB, f"{how}: peak RSS grew by {grown / MiB:.1f} MiB"


def test_the_gil_is_released_while_a_fifo_is_read(tmp_path):
    # The writing thread can only feed the FIFO while the reading thread waits
    # inside the library without the GIL; holding it would hang.
    fifo = tmp_path / "FIFO.MEM"
    os.mkfifo(fifo)
    code = """
import sys, threading, kalvo
from conftest import num
def feed():
    with open(sys.argv[1], "wb") as f:
        for i in range(200):
            f.write(num(b"V", float(i)) * 50)
            f.flush()
threading.Thread(target=feed).start()
print(len(kalvo.read(sys.argv[1])))
"""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [os.environ.get("PYTHONPATH", ""), os.path.dirname(__file__)]))
    out = subprocess.run([sys.executable, "-c", code, str(fifo)], capture_output=True,
                         text=True, env=env, timeout=30)
    assert out.returncode == 0 and out.stdout.split() == ["10000"], out.stderr


def test_a_reader_in_use_by_one_thread_refuses_another(tmp_path):
    # While one thread waits inside the library for the FIFO's bytes, the
    # reader is busy: a second thread's next() and close() are refused.
    import threading
    import time

    import kalvo

    fifo = tmp_path / "FIFO.MEM"
    os.mkfifo(fifo)
    writer = []
    opener = threading.Thread(target=lambda: writer.append(open(fifo, "wb")))
    opener.start()
    reader = kalvo.open(fifo)
    opener.join()
    results = {}
    first = threading.Thread(target=lambda: results.setdefault("first", list(reader)))
    first.start()
    time.sleep(0.3)
    refused = []
    for call in (lambda: next(reader), reader.close):
        try:
            call()
        except RuntimeError as e:
            refused.append(str(e))
    writer[0].write(num(b"V", 1.0) * 3)
    writer[0].close()
    first.join(timeout=30)
    assert refused == ["the reader is in use by another thread"] * 2
    assert [v.value for v in results["first"]] == [1.0] * 3
    reader.close()
