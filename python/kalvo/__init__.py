"""Read and write memory files (.mem), the files in which MS-DOS applications
saved their variables, through libkalvo.

    import kalvo
    for v in kalvo.read("VARS.MEM"):             # a list of kalvo.Variable
        print(v.name, v.type, v.value)
    with kalvo.open("BIG.MEM") as reader:        # one at a time, in constant memory
        total = sum(v.value for v in reader if v.type == "N" and not v.cut)
    frame = kalvo.read_frame("VARS.MEM")         # a pandas.DataFrame
    kalvo.write("NEW.MEM", {"TOTAL": 12.5, "NAME": "Smith"})

A source is a path (str, bytes or os.PathLike, opened exactly as given) or a
binary file object. Names and texts are decoded from, and encoded into, the
DOS code page given as encoding (any of Python's codecs: cp437, cp850,
cp852, cp1251, latin-1 ...). read() and write() mirror each other:
write(path, read(other)) gives the bytes of other again (see write).
"""

import codecs
import datetime
import functools
import io
import numbers
import os

from . import _kalvo
from ._kalvo import Error, Reader, Variable

__version__ = _kalvo.__version__
__all__ = ["Error", "Reader", "Variable", "VariableList", "open", "read", "read_frame", "write"]

# The header fields that an edited variable takes afresh (README, File format).
_NAME_FIELD = slice(0, 11)
_TYPE_BYTE = 11
_WIDTH_DECIMALS = slice(16, 18)
_BLANK_DATE = 1.0e100
_MAX_TAIL = 31


class VariableList(list):
    """The variables of a file, in file order, as read() returns them.

    tail holds the bytes after the last variable that are too few for a
    header (often one 0x1A byte, maybe none); write() puts them back, so that
    write(path, read(source)) gives the same bytes as source. A list made
    from it by slicing or filtering is a plain list, without tail.
    """

    __slots__ = ("tail",)

    def __init__(self, *args):
        super().__init__(*args)
        self.tail = b""


@functools.lru_cache(maxsize=64)
def _codec(encoding, errors):
    """(table, decode) for a code page: a byte's code point, or -1 where the
    codec itself must decode the text (an undefined byte, or a codec that is
    not one byte per character)."""
    if not isinstance(encoding, str):
        raise TypeError(f"encoding: expected str, not {type(encoding).__name__}")
    if not isinstance(errors, str):
        raise TypeError(f"errors: expected str, not {type(errors).__name__}")
    try:
        info = codecs.lookup(encoding)
    except LookupError:
        raise ValueError(f"encoding: unknown encoding {encoding!r}") from None
    if not getattr(info, "_is_text_encoding", True):
        raise ValueError(f"encoding: {encoding!r} is not a text encoding")
    try:
        codecs.lookup_error(errors)
    except LookupError:
        raise ValueError(f"errors: unknown error handler {errors!r}") from None
    chars = []
    for b in range(256):
        try:
            chars.append(bytes([b]).decode(encoding))
        except UnicodeDecodeError:
            chars.append(None)
    # One byte is one character, whatever its neighbours: every pair of bytes
    # decodes to the two characters of its bytes.
    every = bytes(range(256))
    probe = b"".join(bytes([b]) + every for b in range(256))
    alone = ["\ufffd" if c is None or len(c) != 1 else c for c in chars]
    try:
        single = probe.decode(encoding, "replace") == "".join(alone[b] for b in probe)
    except (UnicodeError, TypeError):
        single = False
    table = [ord(c) if single and c is not None and len(c) == 1 else -1 for c in chars]
    return table, lambda data: data.decode(encoding, errors)


def _file_object(obj, method):
    return hasattr(obj, method) and not isinstance(obj, (str, bytes, os.PathLike))


def _path(obj, argument):
    """The path as bytes for the library, and the object given, for errors."""
    try:
        given = os.fspath(obj)
    except TypeError:
        raise TypeError(f"{argument}: expected a path (str, bytes or os.PathLike) or a binary "
                        f"file object, not {type(obj).__name__}") from None
    encoded = os.fsencode(given)
    if b"\0" in encoded:
        raise ValueError(f"{argument}: the path {given!r} holds a NUL character")
    return encoded, obj


def open(source, encoding="cp437", errors="replace"):
    """Opens a memory file for reading: a kalvo.Reader, an iterator of
    kalvo.Variable in file order and a context manager.

    source is a path (str, bytes or os.PathLike, opened exactly as given) or a
    binary file object (anything with read or readinto; it is not closed).
    encoding is the code page of names and texts, errors the handler for
    bytes it does not define ("replace" gives U+FFFD). Memory stays the same
    whatever the file's size; the GIL is released while the library reads.
    Raises FileNotFoundError and the other OSErrors of the open (later reads
    raise theirs from the iteration), TypeError or ValueError for a bad
    argument.
    """
    table, decode = _codec(encoding, errors)
    if _file_object(source, "read") or _file_object(source, "readinto"):
        if isinstance(source, io.TextIOBase):
            raise TypeError("source: a text file; open it in binary mode ('rb')")
        return Reader._from_file(source, getattr(source, "name", None), table, decode)
    encoded, given = _path(source, "source")
    return Reader._from_path(encoded, given, table, decode)


def read(source, encoding="cp437", errors="replace"):
    """Reads every variable of a memory file: a kalvo.VariableList (a list of
    kalvo.Variable, in file order, with the trailing bytes as its tail).

    Arguments and errors as for kalvo.open().
    """
    with open(source, encoding, errors) as reader:
        out = VariableList()
        reader._read_all(out)
        out.tail = reader.tail
    return out


def read_frame(source, encoding="cp437", errors="replace", dates="date"):
    """Reads a memory file into a pandas.DataFrame, one row per variable, with
    the columns name, type (str), width, decimals (int64), value (object: the
    values of kalvo.Variable) and cut (bool).

    dates="date" keeps dates as datetime.date; dates="datetime64" makes them
    pandas.Timestamp (those that a Timestamp cannot hold, before 1677-09-22
    or after 2262-04-11, stay datetime.date). pandas is imported here only.
    Other arguments and errors as for kalvo.open().
    """
    if dates not in ("date", "datetime64"):
        raise ValueError(f"dates: expected 'date' or 'datetime64', not {dates!r}")
    import numpy
    import pandas

    with open(source, encoding, errors) as reader:
        names, types, widths, decimals, values, cuts = reader._columns()
    if dates == "datetime64":
        first = (pandas.Timestamp.min + pandas.Timedelta(days=1)).date()
        last = pandas.Timestamp.max.date()
        for i, v in enumerate(values):
            if type(v) is datetime.date and first <= v <= last:
                values[i] = pandas.Timestamp(v)

    return pandas.DataFrame({
        "name": names,
        "type": types,
        "width": numpy.frombuffer(widths, dtype=numpy.int64),
        "decimals": numpy.frombuffer(decimals, dtype=numpy.int64),
        "value": values,
        "cut": numpy.frombuffer(cuts, dtype=numpy.bool_),
    }, copy=False)


from ._variables import _replace, _variable_fields, _write_variables  # noqa: E402

_replace.__name__, _replace.__qualname__ = "replace", "Variable.replace"
Variable.replace = _replace


def write(path, variables, encoding="cp437", tail=None, errors="strict"):
    """Writes a memory file: atomically, through the library's writer.

    path is a path (the file appears there only once it is complete; a failed
    write leaves it as it was) or a binary file object (anything with write;
    the bytes go to it as they are made). variables is an iterable of
    kalvo.Variable or of (name, value) pairs, or a dict of name to value; a
    value's type gives the variable's (see kalvo.Variable). A variable that
    carries its stored header and raw bytes, with its value unchanged, is
    written from them byte for byte; one whose value changed is rebuilt from
    the value, keeping the other header bytes. tail is the bytes put after
    the last variable (at most 31); by default the tail of a VariableList
    (read() gives one), else none. So write(p2, read(p1)) copies p1 exactly.
    Names and texts are encoded into encoding with the errors handler.

    Raises TypeError or ValueError naming the argument (variables[i] for an
    item) that is wrong: a name that is not 1 to 10 bytes in encoding, a
    value, width or decimals that the file cannot hold, a variable or tail
    after a cut variable. Raises OSError (FileNotFoundError and the like) for
    a failure to create or write the file, MemoryError when memory runs out,
    and kalvo.Error for any other failure of the library.
    """
    _codec(encoding, errors)
    if tail is None:
        tail = getattr(variables, "tail", None) or b""
    if not isinstance(tail, (bytes, bytearray, memoryview)):
        raise TypeError(f"tail: expected bytes, not {type(tail).__name__}")
    tail = bytes(tail)
    if len(tail) > _MAX_TAIL:
        raise ValueError(f"tail: {len(tail)} bytes; at most {_MAX_TAIL} (fewer than a header)")
    if _file_object(path, "write"):
        if isinstance(path, io.TextIOBase):
            raise TypeError("path: a text file; open it in binary mode ('wb')")
        writer = _kalvo.Writer._to_file(path, getattr(path, "name", None))
    else:
        encoded, given = _path(path, "path")
        writer = _kalvo.Writer._to_path(encoded, given)
    try:
        _write_variables(writer, variables, encoding, errors)
        if tail:
            writer.put_tail(tail)
        writer.commit()
    except BaseException:
        writer.abort()
        raise
