"""kalvo.write: a memory file made through the library's writer, replaced
whole. Every writer that goes to a path ends through a Commits, the one
place where many files could share one flush to disk."""

import io

from . import _kalvo
from ._codec import _codec
from ._reading import _file_object, _path
from ._writing import _write_variables

_MAX_TAIL = 31


class Commits:
    """Ends writers. Each commit flushes its file to disk and puts it at its
    path; a durable batch of the library (one flush for all, then the
    renames) would take the commits here and be ended by finish()."""

    def commit(self, writer):
        writer.commit()

    def finish(self):
        pass


def _checked_tail(tail):
    if not isinstance(tail, (bytes, bytearray, memoryview)):
        raise TypeError(f"tail: expected bytes, not {type(tail).__name__}")
    tail = bytes(tail)
    if len(tail) > _MAX_TAIL:
        raise ValueError(f"tail: {len(tail)} bytes; at most {_MAX_TAIL} (fewer than a header)")
    return tail


def _writer(path):
    if _file_object(path, "write"):
        if isinstance(path, io.TextIOBase):
            raise TypeError("path: a text file; open it in binary mode ('wb')")
        return _kalvo.Writer._to_file(path, getattr(path, "name", None)), False
    encoded, given = _path(path, "path")
    return _kalvo.Writer._to_path(encoded, given), True


def _write(path, put, tail, commits):
    """Writes path with put(writer), then tail() (bytes, asked for once the
    variables are in: a reader's tail is known only at its end)."""
    writer, to_path = _writer(path)
    try:
        put(writer)
        end = _checked_tail(tail())
        if end:
            writer.put_tail(end)
        if to_path:
            commits.commit(writer)
        else:
            writer.commit()
    except BaseException:
        writer.abort()
        raise


def _is_frame(obj):
    return type(obj).__name__ == "DataFrame" and hasattr(obj, "columns") and hasattr(obj, "attrs")


def write(path, variables, encoding=None, tail=None, errors="strict"):
    """Writes a memory file: atomically, through the library's writer.

    path is a path (the file appears there only once it is complete; a failed
    write leaves it as it was) or a binary file object (anything with write;
    the bytes go to it as they are made). variables is an iterable of
    kalvo.Variable or of (name, value) pairs (a kalvo.Reader too), a dict of
    name to value, or a pandas.DataFrame that read_frame gave (see
    write_frame); a value's type gives the variable's (see kalvo.Variable).
    A variable that carries its stored header and raw bytes, with its value
    unchanged, is written from them byte for byte; an edited one is rebuilt
    with the fields that changed, keeping the other header bytes: a text
    edited shorter keeps its width, one that outgrows it grows it, an edited
    width or decimals is written. tail is the bytes put after the last
    variable (at most 31); by default the tail of a VariableList or Reader
    (read() and open() give one), else none. So write(p2, read(p1)) and
    write(p2, open(p1)) copy p1 exactly. Names and texts are encoded into
    encoding with the errors handler.

    Raises TypeError or ValueError naming the argument (variables[i] for an
    item) that is wrong: a name that is not 1 to 10 bytes in encoding, a
    value, width or decimals that the file cannot hold, a date before
    1600-03-01, a variable or tail after a cut variable. Raises OSError
    (FileNotFoundError and the like) for a failure to create or write the
    file, MemoryError when memory runs out, and kalvo.Error for any other
    failure of the library.
    """
    if _is_frame(variables):
        from ._frame_write import write_frame
        return write_frame(path, variables, encoding=encoding, tail=tail, errors=errors)
    encoding = "cp437" if encoding is None else encoding  # a frame's: its own
    _codec(encoding, errors)
    if tail is None:
        def tail():
            return getattr(variables, "tail", None) or b""
    else:
        given = _checked_tail(tail)

        def tail():
            return given
    _write(path, lambda w: _write_variables(w, variables, encoding, errors), tail, Commits())
