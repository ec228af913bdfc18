"""kalvo.dask on a LocalCluster of 2 worker processes, against the
one-process read_frame of the same files; the module without Dask."""

import os
import subprocess
import sys

import distributed
import kalvo
import kalvo.dask
import pandas
import pytest

from conftest import char, num

# Debian's distributed 2022.12 on its tornado warns of its own event loop.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning",
                                        "ignore:There is no current event loop:DeprecationWarning")


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=":0") as cluster, \
            distributed.Client(cluster) as c:
        yield c


@pytest.fixture(scope="module")
def archive(tmp_path_factory):
    folder = tmp_path_factory.mktemp("archive")
    for i in range(23):
        (folder / f"F{i:02d}.MEM").write_bytes(
            num(b"TOTAL", i * 1.5) + char(b"NAME", b"n%d" % i) + num(b"OTHER", -1.0) + b"\x1a")
    return folder


@pytest.mark.parametrize("options", [{}, {"usecols": ["T*", "name"]}, {"typed": True},
                                     {"raw": True, "dates": "datetime64"}])
def test_the_cluster_reads_what_read_frame_reads(client, archive, options):
    frame = kalvo.dask.read_frame(str(archive / "*.MEM"), files_per_partition=5, **options)
    assert frame.npartitions == 5
    expected = kalvo.read_frame(str(archive / "*.MEM"), raw=options.get("raw", False),
                                **{k: v for k, v in options.items() if k != "raw"})
    got = frame.compute().reset_index(drop=True)
    pandas.testing.assert_frame_equal(got, expected)
    assert list(frame.dtypes) == list(expected.dtypes)  # the schema without a read
    assert frame.get_partition(0).compute().attrs == {}
    sums = frame.groupby("name").width.sum().compute().sort_index()
    pandas.testing.assert_series_equal(sums, expected.groupby("name").width.sum())


def test_a_new_call_reads_the_files_again(client, tmp_path):
    path = tmp_path / "A.MEM"
    path.write_bytes(num(b"TOTAL", 1.0) + b"\x1a")
    held = kalvo.dask.read_frame([path]).persist()
    distributed.wait(held)
    path.write_bytes(num(b"TOTAL", 2.0) + b"\x1a")
    assert held.compute().value.tolist() == [1.0]  # the cluster still holds the first reading
    assert kalvo.dask.read_frame([path]).compute().value.tolist() == [2.0]


def test_no_match_and_bad_arguments(archive):
    with pytest.raises(FileNotFoundError):
        kalvo.dask.read_frame(str(archive / "NONE*.MEM"))
    with pytest.raises(ValueError, match="files_per_partition"):
        kalvo.dask.read_frame(str(archive / "*.MEM"), files_per_partition=0)
    with pytest.raises(ValueError, match="NUL"):
        kalvo.dask.read_frame([str(archive / "F00.MEM"), "F01\0.MEM"])
    with pytest.raises(ValueError, match="not a single-byte"):
        kalvo.dask.read_frame(str(archive / "*.MEM"), encoding="utf-8")


def test_the_module_imports_without_dask(archive):
    code = ("import sys; sys.modules['dask'] = None; import kalvo; kalvo.read(sys.argv[1])\n"
            "try:\n    import kalvo.dask\nexcept ImportError as e:\n    print(e)")
    out = subprocess.run([sys.executable, "-c", code, str(archive / "F00.MEM")], check=True,
                         capture_output=True, text=True, env=os.environ).stdout
    assert "install Debian's python3-dask" in out
