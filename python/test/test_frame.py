"""read_frame: its columns, dtypes and values; pandas imported only there."""

import datetime
import os
import subprocess
import sys

import kalvo
import pandas
import pytest


def test_columns_dtypes_and_values(files):
    frame = kalvo.read_frame(files["ALLTYPES.MEM"])
    variables = kalvo.read(files["ALLTYPES.MEM"])
    assert list(frame.columns) == ["name", "type", "width", "decimals", "value", "cut",
                                   "header", "raw"]
    assert [str(t) for t in frame.dtypes] == ["object", "object", "int64", "int64", "object",
                                             "bool", "object", "object"]
    assert len(frame) == len(variables) > 10
    for row, v in zip(frame.itertuples(index=False), variables):
        assert (row.name, row.type, row.width, row.decimals, row.cut) == (
            v.name, v.type, v.width, v.decimals, v.cut)
        assert row.value is v.value or row.value == v.value, v.name
        assert (row.header, row.raw) == (v.header, v.raw)
    assert frame.loc[frame.name == "LEAPDAY", "value"].item() == datetime.date(2000, 2, 29)


def test_dates_as_timestamps(tmp_path):
    kalvo.write(tmp_path / "D.MEM", [("A", datetime.date(1990, 1, 1)),
                                     ("B", datetime.date(1600, 3, 1)), ("C", 1.0)])
    frame = kalvo.read_frame(tmp_path / "D.MEM", dates="datetime64")
    assert frame.value[0] == pandas.Timestamp("1990-01-01")
    assert type(frame.value[0]) is pandas.Timestamp
    assert type(frame.value[1]) is datetime.date  # before what a Timestamp holds
    assert frame.value[2] == 1.0
    with pytest.raises(ValueError, match="dates: expected 'date' or 'datetime64'"):
        kalvo.read_frame(tmp_path / "D.MEM", dates="iso")


def test_cut_values_in_the_frame(files):
    frame = kalvo.read_frame(files["CUTN.MEM"])
    assert list(frame.cut) == [False, False, True] and frame.value[2] is None


def test_pandas_is_imported_only_by_read_frame(files):
    code = ("import sys, kalvo; kalvo.read(sys.argv[1]); kalvo.write(sys.argv[2], {'A': 1.0});"
            "assert 'pandas' not in sys.modules and 'numpy' not in sys.modules;"
            "kalvo.read_frame(sys.argv[1]); assert 'pandas' in sys.modules")
    subprocess.run([sys.executable, "-c", code, str(files["SAMPLE.MEM"]),
                    str(files["SAMPLE.MEM"].parent / "OUT.MEM")], check=True, env=os.environ)
