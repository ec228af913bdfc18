"""read_frame's sources, selection, chunks, metadata and typed columns, and
write_frame as its inverse; numpy and pandas values written."""

import datetime
import io
import subprocess
import warnings

import kalvo
import numpy
import pandas
import pytest

from conftest import char, header, num, program


def test_every_source_gives_the_same_frame(files):
    path = files["ALLTYPES.MEM"]
    data = path.read_bytes()
    expected = kalvo.read_frame(path)
    for source in (str(path), io.BytesIO(data), data, memoryview(data), bytearray(data)):
        frame = kalvo.read_frame(source)
        pandas.testing.assert_frame_equal(frame, expected)
        assert frame.attrs["tail"] == kalvo.read(path).tail


def test_many_files_in_one_frame_with_a_file_column(files):
    paths = [files["SAMPLE.MEM"], files["ALLTYPES.MEM"], files["ONLYEOF.MEM"]]
    frame = kalvo.read_frame([str(p) for p in paths])
    assert frame.columns[0] == "file"
    for p in paths:
        pandas.testing.assert_frame_equal(
            frame[frame.file == str(p)].drop(columns="file").reset_index(drop=True),
            kalvo.read_frame(p))
    assert {f: m["tail"] for f, m in frame.attrs["files"].items()} == {
        str(p): kalvo.read(p).tail for p in paths}
    pattern = kalvo.read_frame(str(paths[0].parent / "CUT?.MEM"))
    assert sorted(set(pattern.file)) == sorted(str(files[n]) for n in files if len(n) == 8
                                               and n.startswith("CUT"))
    with pytest.raises(FileNotFoundError):
        kalvo.read_frame(str(paths[0].parent / "NONE*.MEM"))


@pytest.mark.parametrize("usecols", ["A*,?B", ["a*", "?b"], ["X*", "É*", "??", "*"]])
def test_usecols_selects_as_the_export_does(tmp_path, usecols):
    names = [b"ALPHA", b"AB", b"XB", b"XXB", b"\x90B", b"\x90", b"Q"]  # 0x90 is É in cp437
    path = tmp_path / "S.MEM"
    path.write_bytes(b"".join(num(n, 1.0) for n in names))
    patterns = usecols if isinstance(usecols, str) else ",".join(usecols)
    out = subprocess.run([program("KALVO_EXPORT"), "-f", "csv", f"--variables={patterns}",
                          str(path)], check=True, capture_output=True, text=True).stdout
    head, *lines = out.splitlines()
    exported = [line.split(",")[head.split(",").index("name")] for line in lines]
    assert list(kalvo.read_frame(path, usecols=usecols).name) == exported


def test_nrows_and_chunks(files):
    paths = [str(files["ALLTYPES.MEM"]), str(files["SAMPLE.MEM"])]
    whole = kalvo.read_frame(paths)
    assert kalvo.read_frame(paths, nrows=5).equals(whole.head(5))
    chunks = list(kalvo.read_frame(paths, chunksize=7))
    assert [len(c) for c in chunks[:-1]] == [7] * (len(chunks) - 1) and 0 < len(chunks[-1]) <= 7
    pandas.testing.assert_frame_equal(pandas.concat(chunks, ignore_index=True), whole)
    one = list(kalvo.read_frame(paths[0], chunksize=4))
    assert [c.attrs["tail"] for c in one][-1] == kalvo.read(paths[0]).tail
    assert all(c.attrs["tail"] is None for c in one[:-1])


def test_typed_columns(files):
    frame = kalvo.read_frame(files["ALLTYPES.MEM"], typed=True)
    values = kalvo.read_frame(files["ALLTYPES.MEM"])
    assert "value" not in frame.columns
    assert str(frame.numeric_value.dtype) == "float64"
    assert str(frame.logical_value.dtype) == "boolean"
    for row, v in zip(frame.itertuples(), values.value):
        got = {"C": row.character_value, "N": row.numeric_value, "L": row.logical_value}
        if row.type in got and not row.cut:
            assert got[row.type] == v or v != v
        if row.type == "D" and isinstance(v, datetime.date):
            assert row.date_value == v
    kalvo.write_frame(io.BytesIO(), frame)


def test_an_unchanged_frame_writes_the_same_bytes(files, tmp_path):
    for name in ("ALLTYPES.MEM", "SAMPLE.MEM", "CUTC.MEM", "ONLYEOF.MEM", "CODEPAGE.MEM"):
        for typed in (False, True):
            out = tmp_path / name
            kalvo.write(out, kalvo.read_frame(files[name], typed=typed, encoding="cp852"))
            assert out.read_bytes() == files[name].read_bytes(), (name, typed)


def test_an_edited_frame_and_many_files(files, tmp_path):
    paths = [str(files["SAMPLE.MEM"]), str(files["ALLTYPES.MEM"])]
    frame = kalvo.read_frame(paths)
    first = frame.index[(frame.type == "C") & (frame.file == paths[0])][0]
    before = frame.loc[first, "width"]
    frame.loc[first, "value"] = "x"
    kalvo.write_frame(None, frame, directory=tmp_path)
    assert (tmp_path / "ALLTYPES.MEM").read_bytes() == files["ALLTYPES.MEM"].read_bytes()
    back = kalvo.read_frame(tmp_path / "SAMPLE.MEM")
    row = back[back.name == frame.loc[first, "name"]].iloc[0]
    assert (row.value, row.width) == ("x", before)  # a shorter text keeps its width
    with pytest.raises(ValueError, match="give directory="):
        kalvo.write_frame(tmp_path / "X.MEM", frame)


def test_numpy_and_pandas_values(tmp_path):
    out = tmp_path / "V.MEM"
    last = pandas.Timestamp.max.date()
    kalvo.write(out, {"B": numpy.bool_(True), "D64": numpy.datetime64("1990-01-02"),
                      "TS": pandas.Timestamp("2000-02-29 13:00"), "NAT": pandas.NaT,
                      "DT": datetime.datetime(1999, 12, 31, 23, 59), "LAST": last,
                      "F": numpy.float64(2.5)})
    frame = kalvo.read_frame(out, dates="datetime64")
    assert frame.value.tolist() == [True, pandas.Timestamp("1990-01-02"),
                                    pandas.Timestamp("2000-02-29"), None,
                                    pandas.Timestamp("1999-12-31"), pandas.Timestamp(last), 2.5]
    assert type(frame.value[5]) is pandas.Timestamp
    with pytest.raises(ValueError, match="1600-03-01 to 9999-12-31"):
        kalvo.write(io.BytesIO(), {"OLD": numpy.datetime64("1600-02-29")})


def test_a_long_text_frame_row_and_the_frame_source_check(tmp_path):
    path = tmp_path / "L.MEM"
    path.write_bytes(char(b"LONG", b"y" * 5000))
    assert kalvo.read_frame(path).value[0] == "y" * 5000
    with pytest.raises(TypeError, match="usecols"):
        kalvo.read_frame(path, usecols=3)


def test_usecols_leaves_the_other_texts_undecoded(tmp_path):
    path = tmp_path / "U.MEM"
    path.write_bytes(char(b"BAD", b"a\x98b") + char(b"GOOD", b"ok"))  # 0x98: none in cp1251
    frame = kalvo.read_frame(path, encoding="cp1251", errors="strict", usecols=["GOOD"])
    assert frame.value.tolist() == ["ok"]
    with pytest.raises(UnicodeDecodeError):
        kalvo.read_frame(path, encoding="cp1251", errors="strict")


def test_a_suspect_file_is_named_in_the_metadata_and_warned_of(tmp_path):
    good = tmp_path / "GOOD.MEM"
    good.write_bytes(num(b"A", 1.5) + char(b"B", b"text"))
    size = good.stat().st_size
    odd = tmp_path / "ODD.MEM"
    odd.write_bytes(good.read_bytes() + header(b"ODD", ord("Q"), 1, 0) + b"\x1f\x8b\x08\x00")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert kalvo.read_frame(good).attrs["suspect"] is None
    with pytest.warns(RuntimeWarning, match=f"ODD.MEM: variable 3 at byte {size} has a type"):
        frame = kalvo.read_frame(odd)
    assert frame.attrs["suspect"] == {"variable": 3, "offset": size}
    with pytest.warns(RuntimeWarning):
        many = kalvo.read_frame([good, odd])
    assert many.attrs["files"][str(good)]["suspect"] is None
    assert many.attrs["files"][str(odd)]["suspect"] == {"variable": 3, "offset": size}
    with kalvo.open(odd) as reader:
        assert reader.suspect is None
        list(reader)
        assert reader.suspect == (2, size)
