"""Every error: its type, and a message that names the file or argument;
nothing printed, and a failed write leaves its target as it was."""

import errno
import io
import os
import threading
import time

import kalvo
import pytest

from conftest import num


@pytest.fixture(autouse=True)
def nothing_printed(capfd):
    yield
    out, err = capfd.readouterr()
    assert (out, err) == ("", "")


def test_a_missing_file(tmp_path):
    missing = str(tmp_path / "NONE.MEM")
    for call in (kalvo.read, kalvo.open, kalvo.read_frame):
        with pytest.raises(FileNotFoundError) as e:
            call(missing)
        assert e.value.errno == errno.ENOENT and e.value.filename == missing
        assert missing in str(e.value)


def test_other_open_failures_are_the_matching_oserror(tmp_path):
    (tmp_path / "FILE").write_bytes(b"")
    os.symlink("LOOP", tmp_path / "LOOP")
    cases = [  # path, exception, errno
        (tmp_path, IsADirectoryError, errno.EISDIR),
        (tmp_path / "FILE" / "X.MEM", NotADirectoryError, errno.ENOTDIR),
        (tmp_path / "LOOP", OSError, errno.ELOOP),
        (tmp_path / ("N" * 300), OSError, errno.ENAMETOOLONG),
    ]
    for path, kind, number in cases:
        with pytest.raises(kind) as e:
            kalvo.read(path)
        assert e.value.filename == path and e.value.errno == number, path


def test_a_read_failure_of_a_file_object_is_raised_after_the_variables_before_it():
    class Failing(io.RawIOBase):
        def __init__(self):
            self.calls = 0

        def readinto(self, buf):
            self.calls += 1
            if self.calls > 1:
                raise OSError(errno.EIO, "device error")
            data = num(b"A", 1.0) * 2
            buf[:len(data)] = data
            return len(data)

    with kalvo.open(Failing()) as reader:
        assert next(reader).name == "A" and next(reader).name == "A"
        with pytest.raises(OSError) as e:
            next(reader)
    assert e.value.errno == errno.EIO
    with pytest.raises(OSError, match="device error"):
        kalvo.read(Failing())


@pytest.mark.parametrize("source,kind,words", [
    (42, TypeError, "source"),
    (io.StringIO("text"), TypeError, "source: a text file"),
    ("A\0B", ValueError, "source"),
])
def test_bad_sources(source, kind, words):
    with pytest.raises(kind, match=words):
        kalvo.read(source)


def test_a_file_object_that_returns_text():
    class Text:
        def read(self, n):
            return "abc"

    with pytest.raises(TypeError, match="source: read.. returned str"):
        kalvo.read(Text())


@pytest.mark.parametrize("kwargs,kind,words", [
    ({"encoding": "no-such-page"}, ValueError, "encoding: unknown encoding 'no-such-page'"),
    ({"encoding": 437}, TypeError, "encoding"),
    ({"encoding": "base64"}, ValueError, "encoding: 'base64' is not a text encoding"),
    ({"errors": "nope"}, ValueError, "errors"),
])
def test_bad_encodings(files, kwargs, kind, words):
    with pytest.raises(kind, match=words):
        kalvo.read(files["SAMPLE.MEM"], **kwargs)


@pytest.mark.parametrize("variables,kind,words", [
    ({"ELEVENCHARS": 1.0}, ValueError, r"variables\['ELEVENCHARS'\]: name"),
    ({"": 1.0}, ValueError, r"variables\[''\]: name"),
    ({"TEXT": "жук"}, ValueError, r"variables\['TEXT'\]: value: 'жук' cannot be written in cp437"),
    ({"ЖУК": 1.0}, ValueError, r"variables\['ЖУК'\]: name"),
    ({"TEXT": "a\0b"}, ValueError, r"variables\['TEXT'\]: value: the text holds a NUL \(byte 1\)"),
    ({"TEXT": "x" * 65535}, ValueError, "value: a text of 65535 bytes; at most 65534"),
    ([kalvo.Variable("N", 1.0, width=-1)], ValueError, r"variables\[0\]: width: -1 is not from 0"),
    ([kalvo.Variable("N", 1.0, decimals=-1)], ValueError, r"variables\[0\]: decimals: -1 is not"),
    ({"BAD": [1]}, TypeError, r"variables\['BAD'\]: value: expected str, float"),
    ({"NONE": None}, TypeError, "value: None has no type"),
    ({"OLD": __import__("datetime").date(1500, 1, 1)}, ValueError, "outside the dates a file holds, 1600-03-01 to 9999-12-31"),
    ([("A", 1.0), "B"], TypeError, r"variables\[1\]: expected a kalvo.Variable"),
    ([("A", 1.0, 2)], TypeError, r"variables\[0\]"),
    (42, TypeError, "variables: expected an iterable"),
    ("AB", TypeError, "variables: expected an iterable"),
])
def test_bad_variables_leave_the_target_unchanged(tmp_path, variables, kind, words):
    target = tmp_path / "T.MEM"
    target.write_bytes(b"before")
    with pytest.raises(kind, match=words):
        kalvo.write(target, variables)
    assert target.read_bytes() == b"before" and os.listdir(tmp_path) == ["T.MEM"]


def test_a_cut_variable_must_be_last(tmp_path):
    cut, = kalvo.read(io.BytesIO(num(b"A", 1.0)[:35]))
    with pytest.raises(ValueError, match=r"variables\[1\]: a cut variable must be the last"):
        kalvo.write(tmp_path / "T.MEM", [cut, ("B", 1.0)])
    with pytest.raises(ValueError, match="^tail: no bytes may follow a cut variable$"):
        kalvo.write(tmp_path / "T.MEM", [cut], tail=b"\x1a")
    assert not (tmp_path / "T.MEM").exists()
    out = io.BytesIO()
    kalvo.write(out, [cut], tail=b"")
    assert out.getvalue() == num(b"A", 1.0)[:35]


@pytest.mark.parametrize("encoding,errors,name,stored", [
    ("cp437", "ignore", "Ж", b""),  # nothing left of the name
])
def test_a_name_that_encodes_to_no_name(encoding, errors, name, stored):
    with pytest.raises(ValueError) as e:
        kalvo.write(io.BytesIO(), {name: 1.0}, encoding=encoding, errors=errors)
    assert str(e.value) == (f"variables[{name!r}]: name: {stored!r} is not 1 to 10 bytes "
                            f"without a NUL")


# The library's writer as the module drives it: each status that refuses a
# put is the exception that says why, and the writer goes on after a name or
# a value it refused.
def test_each_refused_put_says_why():
    out = io.BytesIO()
    w = kalvo._kalvo.Writer._to_file(out, None)
    header = num(b"N", 1.0)[:32]
    refused = [
        (lambda: w.put_text(b"ELEVENCHARS", b"x"), "name: b'ELEVENCHARS' is not 1 to 10 bytes"),
        (lambda: w.put_logical(b"", True), "name: b'' is not 1 to 10 bytes without a NUL"),
        (lambda: w.put_date(b"A\0B", 1.0), r"name: b'A\\x00B' is not"),
        (lambda: w.put_number(b"N", 1.0, 256, 0), "width: 256 is not from 0 to 255"),
        (lambda: w.put_number(b"N", 1.0, 5, 300), "decimals: 300 is not from 0 to 255"),
        (lambda: w.put_text(b"T", b"ab\0"), r"value: the text holds a NUL \(byte 2\)"),
        (lambda: w.put_raw(header, bytes(9)), "raw: 9 value bytes, more than the header asks"),
        (lambda: w.put_raw(header[:31], b""), "header: 31 bytes, not 32"),
        (lambda: w.put_tail(bytes(32)), r"tail: 32 bytes; at most 31 \(fewer than a header\)"),
    ]
    for put, words in refused:
        with pytest.raises(ValueError, match=words):
            put()
    w.put_logical(b"L", True)
    w.put_raw(header, bytes(3))  # cut
    for put in (lambda: w.put_logical(b"", True), lambda: w.put_number(b"N", 1.0, -1, 0),
                lambda: w.put_raw(header, bytes(8))):
        with pytest.raises(ValueError, match="^a cut variable must be the last; nothing may "
                                             "follow it$"):
            put()
    with pytest.raises(ValueError, match="^tail: no bytes may follow a cut variable$"):
        w.put_tail(b"\x1a")
    w.put_tail(b"")
    with pytest.raises(ValueError, match="^nothing may follow the tail$"):
        w.put_tail(b"")
    with pytest.raises(ValueError, match="^nothing may follow the tail$"):
        w.put_text(b"T", b"x")
    w.commit()
    # Nothing of the refused puts, only what was taken.
    got = kalvo.read(io.BytesIO(out.getvalue()))
    assert [(v.name, v.value, v.cut) for v in got] == [("L", True, False), ("N", None, True)]
    assert out.getvalue()[33:] == header + bytes(3) and got.tail == b""


@pytest.mark.parametrize("args,kind,words", [
    ((1, 2.0), TypeError, "name: expected str"),
    (("N", 2.0), None, None),
    (("N", 2.0, {"type": "C"}), TypeError, "value: a C variable takes str"),
    (("N", 2.0, {"type": "NN"}), ValueError, "type: 'NN' is not one ASCII letter"),
    (("N", 2.0, {"width": 256}), ValueError, "width: 256 is not from 0 to 255"),
    (("N", 2.0, {"decimals": "2"}), TypeError, "decimals: expected int"),
    (("N", True, {"type": "N"}), TypeError, "value: a N variable takes float or int"),
    (("N", None, {"type": "X"}), ValueError, "type: a 'X' variable has no value"),
    (("N", 1.0, {"header": b"short", "raw": b""}), ValueError, "header: 5 bytes, not 32"),
    (("N", 1.0, {"header": bytes(32)}), TypeError, "raw: expected bytes"),
])
def test_variable_arguments(args, kind, words):
    *positional, kwargs = args if isinstance(args[-1], dict) else (*args, {})
    if kind is None:
        assert kalvo.Variable(*positional, **kwargs).value == 2.0
        return
    with pytest.raises(kind, match=words):
        kalvo.Variable(*positional, **kwargs)


def test_a_missing_folder_to_write_in(tmp_path):
    target = str(tmp_path / "NO" / "T.MEM")
    with pytest.raises(FileNotFoundError) as e:
        kalvo.write(target, {"A": 1.0})
    assert e.value.filename == target


def test_a_failing_file_object_to_write_to(tmp_path):
    class Full(io.RawIOBase):
        def writable(self):
            return True

        def write(self, data):
            raise OSError(errno.ENOSPC, "no space")

    with pytest.raises(OSError) as e:
        kalvo.write(Full(), {"A": 1.0})
    assert e.value.errno == errno.ENOSPC
    with pytest.raises(TypeError, match="path: a text file"):
        kalvo.write(io.StringIO(), {"A": 1.0})
    with pytest.raises(ValueError, match="tail: 32 bytes; at most 31"):
        kalvo.write(io.BytesIO(), {"A": 1.0}, tail=bytes(32))


def test_a_failure_inside_the_iterable_aborts_the_write(tmp_path):
    target = tmp_path / "T.MEM"
    target.write_bytes(b"before")

    def items():
        yield "A", 1.0
        raise RuntimeError("stop")

    with pytest.raises(RuntimeError, match="stop"):
        kalvo.write(target, items())
    assert target.read_bytes() == b"before" and os.listdir(tmp_path) == ["T.MEM"]


def test_kalvo_error_is_the_modules_own():
    assert issubclass(kalvo.Error, Exception) and not issubclass(kalvo.Error, OSError)
    assert kalvo.Error.__module__ == "kalvo" and kalvo.Error.__doc__


def test_a_negative_readinto_is_a_value_error_naming_it():
    class Bad(io.RawIOBase):
        def readable(self):
            return True

        def readinto(self, b):
            return -1

    with pytest.raises(ValueError, match=r"source: readinto\(\) returned -1"):
        kalvo.read(Bad())


def test_a_fifo_whose_writer_comes_later_is_read(tmp_path):
    fifo = tmp_path / "F.MEM"
    os.mkfifo(fifo)
    data = num(b"A", 1.0) + b"\x1a"

    def late():
        time.sleep(0.5)
        with open(fifo, "wb") as f:
            f.write(data)

    writer = threading.Thread(target=late)
    writer.start()
    vs = kalvo.read(fifo)  # the open waits without the GIL, so the writer runs
    writer.join()
    assert [v.value for v in vs] == [1.0] and vs.tail == b"\x1a"
