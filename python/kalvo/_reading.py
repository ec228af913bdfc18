"""kalvo.open and kalvo.read: a reader of a path, a binary file object or
bytes in memory."""

import io
import os

from ._codec import _codec
from ._kalvo import Reader

_BUFFERS = (bytes, bytearray, memoryview)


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


def _file_object(obj, method):
    return hasattr(obj, method) and not isinstance(obj, (str, bytes, os.PathLike))


def _path(obj, argument):
    """The path as bytes for the library, and the object given, for errors."""
    try:
        given = os.fspath(obj)
    except TypeError:
        raise TypeError(f"{argument}: expected a path (str, bytes or os.PathLike), a binary "
                        f"file object or a memoryview, not {type(obj).__name__}") from None
    encoded = os.fsencode(given)
    if b"\0" in encoded:
        raise ValueError(f"{argument}: the path {given!r} holds a NUL character")
    return encoded, obj


def _open(source, table, decode, contents):
    """A reader of source; contents: the buffer types read as a file's bytes."""
    if isinstance(source, contents):
        return Reader._from_buffer(source, None, table, decode)
    if _file_object(source, "read") or _file_object(source, "readinto"):
        if isinstance(source, io.TextIOBase):
            raise TypeError("source: a text file; open it in binary mode ('rb')")
        return Reader._from_file(source, getattr(source, "name", None), table, decode)
    encoded, given = _path(source, "source")
    return Reader._from_path(encoded, given, table, decode)


def open(source, encoding="cp437", errors="replace"):
    """Opens a memory file for reading: a kalvo.Reader, an iterator of
    kalvo.Variable in file order and a context manager.

    source is a path (str, bytes or os.PathLike, opened exactly as given), a
    binary file object (anything with read or readinto; it is not closed),
    or a file's bytes in memory as a memoryview or bytearray (read where
    they are). encoding is the code page of names and texts, a single-byte
    one (cp437, cp850, cp852, cp866, cp1251, latin-1 ...), errors the
    handler for bytes it does not define ("replace" gives U+FFFD). Memory
    stays the same whatever the file's size; the GIL is released while the
    library reads. Raises FileNotFoundError and the other OSErrors of the
    open (later reads raise theirs from the iteration), TypeError or
    ValueError for a bad argument.
    """
    table, decode = _codec(encoding, errors)
    return _open(source, table, decode, (bytearray, memoryview))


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
