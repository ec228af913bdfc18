"""Every value kind read by kalvo against kalvo-export's records for the same
files, in several code pages, and the date kinds, cut values and odd types
against what is stored."""

import datetime
import io
import math
import subprocess

import kalvo
import pytest

from conftest import char, date, export_records, header, logical, num, program


def expected(record):
    """The value kalvo.Variable should hold for an export record."""
    value, kind = record["value"], record["type"]
    if record.get("cut") and kind != "C":
        return None
    if kind == "N":
        return float(record["text"]) if value is None else float(value)
    if kind == "D":
        if value is not None:
            return datetime.date.fromisoformat(value)
        if "julian" in record:
            return float(record["julian"])
        return float(record["text"]) if "text" in record else None
    return value


def same(a, b):
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    return type(a) is type(b) and a == b


@pytest.mark.parametrize("encoding", ["cp437", "cp852", "cp1251"])
def test_every_file_reads_as_the_export_records_it(files, encoding):
    checked = 0
    for name, path in files.items():
        records = export_records(path, encoding)
        variables = kalvo.read(path, encoding=encoding)
        assert len(variables) == len(records), name
        for v, r in zip(variables, records):
            where = f"{name}: {r['name']}"
            assert (v.name, v.type, v.width, v.decimals) == (
                r["name"], r["type"], r["width"], r["decimals"]), where
            assert v.cut == bool(r.get("cut")), where
            assert same(v.value, expected(r)), f"{where}: {v.value!r}"
            checked += 1
    assert checked > 3000


def test_code_pages_decode_the_high_bytes_differently(files):
    texts = {e: kalvo.read(files["CODEPAGE.MEM"], encoding=e)[0].value
             for e in ("cp437", "cp852", "cp1251")}
    assert texts["cp437"][:3] == "Çüé"
    assert texts["cp852"][:3] == "Çüé" and texts["cp852"][5] == "ů"
    assert texts["cp1251"][:3] == "ЂЃ‚"
    assert len(set(texts.values())) == 3


def test_an_undefined_byte_follows_the_errors_handler(tmp_path):
    path = tmp_path / "U.MEM"
    path.write_bytes(char(b"T", b"a\x98b"))  # 0x98 is undefined in CP1251
    assert kalvo.read(path, encoding="cp1251")[0].value == "a\ufffdb"
    assert kalvo.read(path, encoding="cp1251", errors="surrogateescape")[0].value == "a\udc98b"
    with pytest.raises(UnicodeDecodeError):
        kalvo.read(path, encoding="cp1251", errors="strict")


# Code pages that both Python and the platform's converter name: the
# module accepts those that kalvo-export accepts.
@pytest.mark.parametrize("encoding", [
    "CP437", "cp850", "ISO-8859-1", "CP1251", "KOI8-R", "MACINTOSH", "ASCII", "CP1125",
    "IBM437", "windows-1252", "UTF-8", "UTF-16", "UTF-7", "SHIFT_JIS", "CP932", "GBK", "BIG5"])
def test_the_code_pages_that_the_export_accepts(tmp_path, encoding):
    path = tmp_path / "A.MEM"
    path.write_bytes(char(b"T", b"x"))
    export = subprocess.run([program("KALVO_EXPORT"), f"--encoding={encoding}", str(path)],
                            capture_output=True)
    try:
        kalvo.read(path, encoding=encoding)
        accepted = True
    except ValueError:
        accepted = False
    assert accepted == (export.returncode == 0), export.stderr


# What kalvo-export refuses as not single-byte is refused here too.
@pytest.mark.parametrize("encoding", ["utf-8", "utf-16", "shift_jis", "hz", "utf-7", "cp932",
                                      "raw_unicode_escape"])
def test_only_single_byte_code_pages(tmp_path, encoding):
    path = tmp_path / "U.MEM"
    path.write_bytes(char(b"T", "één".encode("utf-8")))
    with pytest.raises(ValueError, match=f"encoding: '{encoding}' is not a single-byte code page"):
        kalvo.read(path, encoding=encoding)
    with pytest.raises(ValueError, match="not a single-byte"):
        kalvo.write(io.BytesIO(), {"A": 1.0}, encoding=encoding)


DATES = [  # stored day number, the value
    (2447893.0, datetime.date(1990, 1, 1)),
    (2451604.75, datetime.date(2000, 2, 29)),  # a time of day is dropped
    (2305508.0, datetime.date(1600, 3, 1)),
    (5373484.0, datetime.date(9999, 12, 31)),
    (1.0e100, None),  # the blank date
    (2305507.0, 2305507.0),  # before the calendar: the day number
    (0.0, 0.0),
    (-1.0, -1.0),
    (5373485.0, 5373485.0),  # after it
    (math.inf, math.inf),
    (-math.inf, -math.inf),
]


@pytest.mark.parametrize("day,value", DATES)
def test_date_kinds(tmp_path, day, value):
    path = tmp_path / "D.MEM"
    path.write_bytes(date(b"D", day))
    assert same(kalvo.read(path)[0].value, value)


def test_nan_date_is_a_float(tmp_path):
    path = tmp_path / "D.MEM"
    path.write_bytes(date(b"D", math.nan))
    assert math.isnan(kalvo.read(path)[0].value)


def test_values_and_their_bytes(tmp_path):
    data = (num(b"N", -0.0, 7, 3) + char(b"C", b"ab\0cd", 9) + logical(b"T", 7) + logical(b"F", 0)
            + header(b"ODD", 0xD8, 4, 5) + num(b"AFTER", math.nan) + b"\x1a")
    path = tmp_path / "V.MEM"
    path.write_bytes(data)
    n, c, t, f, odd, after = vs = kalvo.read(path)
    assert n.value == 0.0 and math.copysign(1, n.value) == -1 and (n.width, n.decimals) == (7, 3)
    assert c.value == "ab" and c.raw == b"ab\0cd\0\0\0\0" and (c.width, c.decimals) == (8, 0)
    assert (t.value, f.value) == (True, False)
    assert odd.type == "X" and odd.value is None and odd.raw == b"" and odd.width == 4
    assert math.isnan(after.value)
    assert b"".join(v.header + v.raw for v in vs) + vs.tail == data
    assert vs.tail == b"\x1a" and all(len(v.header) == 32 for v in vs)


@pytest.mark.parametrize("name,kind", [("CUTC.MEM", "C"), ("CUTN.MEM", "N"), ("CUTD.MEM", "D"),
                                       ("CUTL.MEM", "L")])
def test_a_cut_value_is_none_and_ends_the_file(files, name, kind):
    vs = kalvo.read(files[name])
    *whole, last = vs
    assert [v.cut for v in whole] == [False, False] and last.cut and last.type == kind
    # A cut text is the text that is there, as the export gives it.
    assert last.value == ("part" if kind == "C" else None) and vs.tail == b""
    assert len(last.raw) == files[name].stat().st_size - 32 * 3 - 8 - 5


def test_a_cut_header_is_the_tail(files):
    vs = kalvo.read(files["CUTHEAD.MEM"])
    assert [v.name for v in vs] == ["A", "B"] and len(vs.tail) == 20


def test_empty_and_end_of_file_only(files):
    assert kalvo.read(files["EMPTY.MEM"]) == [] and kalvo.read(files["EMPTY.MEM"]).tail == b""
    assert kalvo.read(files["ONLYEOF.MEM"]).tail == b"\x1a"
