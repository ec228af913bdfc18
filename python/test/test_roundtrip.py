"""write(read(x)) gives x again, byte for byte; an edited value is written as
typed, keeping the rest of the stored header."""

import datetime
import io
import math

import kalvo
import pytest

from conftest import char, date, header, logical, num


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


WIDTHS = [  # stored variable, replace(), width and decimals read back, raw read back
    (char(b"NAME", b"Smith & Co", 21), {"value": "Smith"}, (20, 0), b"Smith".ljust(21, b"\0")),
    (char(b"NAME", b"Smith", 6), {"value": "Smith & Co"}, (10, 0), b"Smith & Co\0"),
    (char(b"NAME", b"abc", 4), {"value": "abcd"}, (3, 0), b"abcd"),  # fits without its NUL
    (char(b"NAME", b"Smith", 6), {"width": 30}, (30, 0), b"Smith".ljust(31, b"\0")),
    (num(b"TOTAL", 1.5, 10, 2), {"width": 30, "decimals": 4}, (30, 4), None),
    (date(b"DUE", 2447893.0), {"width": 5}, (5, 0), None),
    (logical(b"OK", 1), {"decimals": 3}, (1, 3), None),
]


@pytest.mark.parametrize("stored,change,fields,raw", WIDTHS)
def test_the_width_rules_of_an_edit(tmp_path, stored, change, fields, raw):
    path = tmp_path / "W.MEM"
    path.write_bytes(stored)
    v, = kalvo.read(path)
    edited = v.replace(**change)
    kalvo.write(path, [edited])
    w, = kalvo.read(path)
    assert (w.width, w.decimals) == (edited.width, edited.decimals) == fields
    assert w.value == edited.value and w.header[18:] == v.header[18:]
    assert w.raw == (v.raw if raw is None else raw)


@pytest.mark.parametrize("variable,fields,raw", [
    (kalvo.Variable("W", "x", width=20), (20, 0), b"x".ljust(21, b"\0")),
    (kalvo.Variable("W", "long text", width=3), (9, 0), b"long text\0"),  # it grows
    (kalvo.Variable("D", datetime.date(1990, 1, 1), width=8), (8, 0), None),
    (kalvo.Variable("L", True, width=1, decimals=2), (1, 2), b"\x01"),
])
def test_a_hand_made_variable_is_written_with_the_width_it_reports(variable, fields, raw):
    out = io.BytesIO()
    kalvo.write(out, [variable])
    v, = kalvo.read(io.BytesIO(out.getvalue()))
    assert (variable.width, variable.decimals) == (v.width, v.decimals) == fields
    assert v.value == variable.value and (raw is None or v.raw == raw)


def test_the_tail_of_a_reader_survives(files, tmp_path):
    out = tmp_path / "O.MEM"
    with kalvo.open(files["SAMPLE.MEM"]) as reader:
        kalvo.write(out, reader)
    assert out.read_bytes() == files["SAMPLE.MEM"].read_bytes()


def test_a_cut_text_and_a_nul_type_letter_come_back(tmp_path):
    data = header(b"ZERO", 0x00, 4, 0) + char(b"TEXT", b"partial text")[:36]
    v0, v1 = kalvo.read(io.BytesIO(data))
    assert (v0.type, v1.value, v1.cut) == ("", "part", True)
    out = io.BytesIO()
    kalvo.write(out, [v0.replace(name="NUL"), v1.replace(name="TEXT")], tail=b"")
    w0, w1 = kalvo.read(io.BytesIO(out.getvalue()))
    assert (w0.name, w0.type, w1.value, w1.cut) == ("NUL", "", "part", True)


def test_a_ten_byte_name_and_a_sink_that_takes_a_few_bytes_at_a_time():
    class Slow(io.RawIOBase):
        def __init__(self):
            self.data = bytearray()

        def writable(self):
            return True

        def write(self, b):
            self.data += bytes(b)[:3]
            return min(3, len(b))

    sink = Slow()
    kalvo.write(sink, {"TENLETTERS": "x" * 200})
    v, = kalvo.read(io.BytesIO(bytes(sink.data)))
    assert (v.name, v.value) == ("TENLETTERS", "x" * 200) and len(sink.data) == 32 + 201


def test_dates_from_the_first_day_of_the_calendar():
    out = io.BytesIO()
    kalvo.write(out, {"FIRST": datetime.date(1600, 3, 1), "DT": datetime.datetime(1990, 1, 2, 3)})
    assert [v.value for v in kalvo.read(io.BytesIO(out.getvalue()))] == [
        datetime.date(1600, 3, 1), datetime.date(1990, 1, 2)]
    # Read back, an earlier day would be a day number, not the date written.
    with pytest.raises(ValueError, match="1600-02-29 is outside the dates a file holds, "
                                         "1600-03-01 to 9999-12-31"):
        kalvo.write(io.BytesIO(), {"EARLY": datetime.date(1600, 2, 29)})


def test_a_batch_puts_its_files_in_place_only_when_it_commits(files, tmp_path):
    sources = [p for p in files.values() if p.stat().st_size > 0][:3]
    targets = [tmp_path / f"B{i}.MEM" for i in range(30)]
    targets[0].write_bytes(b"old")
    with kalvo.Batch() as batch:
        for i, t in enumerate(targets):
            kalvo.write(t, kalvo.read(sources[i % len(sources)]), batch=batch)
        assert targets[0].read_bytes() == b"old"
        assert not targets[1].exists()
    for i, t in enumerate(targets):
        assert t.read_bytes() == sources[i % len(sources)].read_bytes()
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(t.name for t in targets)


@pytest.mark.parametrize("sync", [True, False])
def test_a_failed_batch_replaces_nothing_and_leaves_no_temporary_file(files, tmp_path, sync):
    source = next(p for p in files.values() if p.stat().st_size > 0)
    keep = tmp_path / "KEEP.MEM"
    keep.write_bytes(b"old")
    with pytest.raises(ValueError):
        with kalvo.Batch(sync=sync) as batch:
            kalvo.write(keep, kalvo.read(source), batch=batch)
            kalvo.write(tmp_path / "NEW.MEM", kalvo.read(source), batch=batch)
            kalvo.write(tmp_path / "BAD.MEM", [("NAME_OF_ELEVEN", 1.0)], batch=batch)
    assert keep.read_bytes() == b"old"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["KEEP.MEM"]
    batch = kalvo.Batch()
    kalvo.write(tmp_path / "NEW.MEM", kalvo.read(source), batch=batch)
    batch.abort()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["KEEP.MEM"]
