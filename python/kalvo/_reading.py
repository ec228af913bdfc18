"""kalvo.open and kalvo.read: a reader of a path, a binary file object or
bytes in memory."""

import io
import os

from ._auto import _guess, _is_auto, _label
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

    __slots__ = ("tail", "encoding")

    def __init__(self, *args):
        super().__init__(*args)
        self.tail = b""
        self.encoding = None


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

    encoding="auto" (in any case) decodes with the page that the library
    guesses from all of the file's names and texts, read in a first pass: a
    path and bytes in memory are read twice, a seekable file object from
    where it stands and back there, and one that cannot seek is read into
    memory first. When the texts tell too little (ASCII alone) the page is
    CP437, and a RuntimeWarning says so. The reader's encoding attribute
    names the page it decodes with (the guessed one as the library names
    it, such as "CP850"; else encoding as given).
    """
    return _opened(source, encoding, errors, 4)


def _opened(source, encoding, errors, stacklevel):
    contents = (bytearray, memoryview)
    if _is_auto(encoding):
        encoding, source = _guess(source, lambda s, t, d: _open(s, t, d, contents),
                                  _label(source), stacklevel)
        table, decode = _codec(encoding.lower(), errors)
    else:
        table, decode = _codec(encoding, errors)
    reader = _open(source, table, decode, contents)
    reader.encoding = encoding
    return reader


def read(source, encoding="cp437", errors="replace"):
    """Reads every variable of a memory file: a kalvo.VariableList (a list of
    kalvo.Variable, in file order, with the trailing bytes as its tail).

    Arguments and errors as for kalvo.open(); the list's encoding attribute
    is the reader's (the guessed page for encoding="auto").
    """
    with _opened(source, encoding, errors, 4) as reader:
        out = VariableList()
        reader._read_all(out)
        out.tail = reader.tail
        out.encoding = reader.encoding
    return out
