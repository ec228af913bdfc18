"""The module's face: version, docstrings, stubs, sources, the streaming
reader, hand-made variables."""

import ast
import copy
import datetime
import inspect
import io
import os
import pathlib
import subprocess

import kalvo
import pytest

from conftest import program


def test_version_is_the_librarys():
    out = subprocess.run([program("KALVO_EXPORT"), "--version"], capture_output=True, text=True)
    assert out.stdout.split() == ["kalvo-export", kalvo.__version__]


def test_every_public_name_has_a_docstring():
    names = list(kalvo.__all__)
    assert {"open", "read", "read_frame", "write", "Variable", "Error"} <= set(names)
    for name in names:
        assert len(inspect.getdoc(getattr(kalvo, name)) or "") > 40, name
    for attr in ("name", "type", "width", "decimals", "value", "cut", "header", "raw", "replace"):
        assert inspect.getdoc(getattr(kalvo.Variable, attr)), attr
    assert "pandas" in kalvo.read_frame.__doc__ and "atomic" in kalvo.write.__doc__


def test_the_stubs_name_every_public_name():
    folder = pathlib.Path(kalvo.__file__).parent
    assert (folder / "py.typed").exists()
    tree = ast.parse((folder / "__init__.pyi").read_text())
    stubbed = {n.name for n in tree.body if isinstance(n, (ast.FunctionDef, ast.ClassDef))}
    assert set(kalvo.__all__) <= stubbed
    variable = next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "Variable")
    members = {n.name for n in variable.body if isinstance(n, ast.FunctionDef)}
    assert {"name", "type", "width", "decimals", "value", "cut", "header", "raw"} <= members


def test_every_kind_of_source_gives_the_same_variables(files):
    path = files["ALLTYPES.MEM"]
    expected = kalvo.read(path)
    assert len(expected) > 10
    sources = [str(path), os.fsencode(path), path, io.BytesIO(path.read_bytes())]
    for source in sources:
        assert kalvo.read(source) == expected, source
    with path.open("rb") as f:
        assert kalvo.read(f) == expected
    with path.open("rb", buffering=0) as f:
        assert kalvo.read(f) == expected

    class ReadOnly:  # read() only, a few bytes at a time
        def __init__(self, data):
            self.data = data

        def read(self, n):
            chunk, self.data = self.data[:7], self.data[7:]
            return chunk

    assert kalvo.read(ReadOnly(path.read_bytes())) == expected


def test_the_reader_streams_and_gives_the_tail_at_the_end(files):
    with kalvo.open(files["SAMPLE.MEM"]) as reader:
        assert reader.tail is None
        first = next(reader)
        assert first.name == "TOTAL" and reader.tail is None
        rest = list(reader)
        assert [v.name for v in rest] == ["CUSTNAME", "ACTIVE", "DUEDATE"]
        assert reader.tail == b"\x1a"
    assert reader.closed
    with pytest.raises(ValueError, match="closed"):
        next(reader)


def test_a_reader_of_a_big_file_yields_every_variable_in_order(tmp_path):
    count = 5000
    kalvo.write(tmp_path / "B.MEM", ((f"V{i}", float(i)) for i in range(count)))
    with kalvo.open(tmp_path / "B.MEM") as reader:
        assert [v.value for v in reader] == [float(i) for i in range(count)]


HAND_MADE = [  # value, type, width, decimals
    ("Smith & Co", "C", 10, 0),
    ("x" * 300, "C", 44, 1),
    (12.5, "N", 10, 2),
    (7, "N", 10, 0),
    (True, "L", 1, 0),
    (datetime.date(1990, 1, 1), "D", 1, 0),
]


@pytest.mark.parametrize("value,kind,width,decimals", HAND_MADE)
def test_a_hand_made_variable_infers_its_type_and_reads_back_alike(tmp_path, value, kind, width,
                                                                  decimals):
    v = kalvo.Variable("THING", value)
    assert (v.type, v.width, v.decimals, v.cut, v.header, v.raw) == (
        kind, width, decimals, False, None, None)
    kalvo.write(tmp_path / "H.MEM", [v])
    back, = kalvo.read(tmp_path / "H.MEM")
    assert (back.name, back.type, back.width, back.decimals, back.value) == (
        "THING", kind, width, decimals, v.value)


def test_variables_are_immutable_and_compare_by_content(files):
    a, b = kalvo.read(files["SAMPLE.MEM"]), kalvo.read(files["SAMPLE.MEM"])
    assert a == b and hash(a[0]) == hash(b[0]) and a[0] != a[1]
    assert copy.deepcopy(a) == a and copy.copy(a[0]) is a[0]
    with pytest.raises(AttributeError):
        a[0].value = 1.0
    changed = a[0].replace(value=99.0)
    assert changed.value == 99.0 and changed.header == a[0].header and changed != a[0]
    assert repr(a[0]) == "kalvo.Variable('TOTAL', 123.45, type='N', width=10, decimals=2)"
    assert kalvo.Variable("D", None, type="D").value is None
