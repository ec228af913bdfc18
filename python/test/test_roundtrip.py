"""write(read(x)) gives x again, byte for byte; an edited value is written as
typed, keeping the rest of the stored header."""

import datetime
import io
import math

import kalvo
import pytest

from conftest import char, date, header, num


def test_write_of_read_is_byte_identical(files, tmp_path):
    for name, path in files.items():
        if name == "CUTHEAD.MEM":  # its last header is cut: that part is no variable
            continue
        out = tmp_path / name
        kalvo.write(out, kalvo.read(path))
        assert out.read_bytes() == path.read_bytes(), name
        sink = io.BytesIO()
        kalvo.write(sink, kalvo.read(path, encoding="cp1251"), encoding="cp1251")
        assert sink.getvalue() == path.read_bytes(), name


def test_a_cut_header_is_kept_as_the_tail(files, tmp_path):
    out = tmp_path / "OUT.MEM"
    kalvo.write(out, kalvo.read(files["CUTHEAD.MEM"]))
    assert out.read_bytes() == files["CUTHEAD.MEM"].read_bytes()


def test_the_tail_comes_from_the_list_or_the_argument(files, tmp_path):
    vs = kalvo.read(files["SAMPLE.MEM"])
    kalvo.write(tmp_path / "A.MEM", list(vs))
    assert (tmp_path / "A.MEM").read_bytes() == files["SAMPLE.MEM"].read_bytes()[:-1]
    kalvo.write(tmp_path / "B.MEM", list(vs), tail=b"\x1a")
    assert (tmp_path / "B.MEM").read_bytes() == files["SAMPLE.MEM"].read_bytes()


EDITS = [  # stored variable, new value, the value read back
    (num(b"TOTAL", 1.5, 12, 3), 2.25, 2.25),
    (num(b"TOTAL", 1.5), math.inf, math.inf),
    (char(b"NAME", b"old", 20), "a new text", "a new text"),
    (date(b"DUE", 2447893.0), datetime.date(2000, 2, 29), datetime.date(2000, 2, 29)),
    (date(b"DUE", 2447893.0), None, None),
    (header(b"FLAG", 0xCC, 1, 0) + b"\0", True, True),
]


@pytest.mark.parametrize("stored,new,back", EDITS)
def test_an_edited_value_is_written_as_typed_and_keeps_the_header(tmp_path, stored, new, back):
    path = tmp_path / "E.MEM"
    path.write_bytes(stored)
    v, = kalvo.read(path)
    kalvo.write(path, [v.replace(value=new)])
    w, = kalvo.read(path)
    assert w.value == back and w.type == v.type and w.name == v.name
    assert w.header == v.header and w.width == v.width
    if v.type == "C":  # a shorter text keeps its width
        assert w.raw == new.encode().ljust(v.width + 1, b"\0")


def test_a_renamed_variable_gets_its_new_name_and_keeps_its_bytes(tmp_path):
    path = tmp_path / "R.MEM"
    path.write_bytes(num(b"OLD", 3.0, 8, 1))
    v, = kalvo.read(path)
    kalvo.write(path, [v.replace(name="NEWNAME")])
    w, = kalvo.read(path)
    assert (w.name, w.value, w.raw) == ("NEWNAME", 3.0, v.raw)
    assert w.header[11:] == v.header[11:]


def test_an_unchanged_variable_with_an_undefined_byte_is_copied_raw(tmp_path):
    data = char(b"T", b"a\x98b")
    kalvo.write(tmp_path / "U.MEM", kalvo.read(io.BytesIO(data), encoding="cp1251"),
                encoding="cp1251")
    assert (tmp_path / "U.MEM").read_bytes() == data


def test_dicts_and_pairs_write_typed_values(tmp_path):
    day = datetime.date(1990, 1, 1)
    kalvo.write(tmp_path / "D.MEM", {"total": 12.5, "name": "Šíř", "ok": False, "due": day},
                encoding="cp852")
    vs = kalvo.read(tmp_path / "D.MEM", encoding="cp852")
    assert [(v.name, v.value) for v in vs] == [
        ("TOTAL", 12.5), ("NAME", "Šíř"), ("OK", False), ("DUE", day)]
    assert vs[1].raw == "Šíř".encode("cp852") + b"\0"
    kalvo.write(tmp_path / "P.MEM", [("A", 1), kalvo.Variable("B", "x")])
    assert [v.value for v in kalvo.read(tmp_path / "P.MEM")] == [1.0, "x"]


def test_a_replace_that_changes_nothing_is_copied_raw(files, tmp_path):
    vs = kalvo.read(files["ALLTYPES.MEM"])
    same = [v.replace(value=v.value, name=v.name) for v in vs]
    assert not any(v._as_read for v in same)
    kalvo.write(tmp_path / "S.MEM", same, tail=vs.tail)
    assert (tmp_path / "S.MEM").read_bytes() == files["ALLTYPES.MEM"].read_bytes()
