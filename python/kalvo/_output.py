"""kalvo.write: a memory file made through the library's writer, replaced
whole, alone or through a Batch: many files with one flush to disk."""

import io

from . import _kalvo
from ._codec import _codec
from ._reading import _file_object, _path
from ._writing import _write_variables

_MAX_TAIL = 31


class Batch:
    """Many files written with one flush to disk (the library's durable
    batch), for write() and write_frame() given batch=. Each file, written
    whole, is handed to the batch; leaving the with block (or commit())
    flushes them all at once, then puts each at its path. An exception in
    the block, abort(), or a Batch dropped unfinished replaces none of them.

        with kalvo.Batch() as batch:
            for path, variables in files.items():
                kalvo.write(path, variables, batch=batch)

    sync=False skips the flush: each file is still replaced atomically, but
    a crash of the system may lose files that were reported written."""

    def __init__(self, sync=True):
        self._sync = sync
        self._batch = None

    def _commit_writer(self, writer):
        if self._batch is None:
            self._batch = _kalvo.Batch(self._sync)
        writer.commit_to(self._batch)

    def commit(self):
        batch, self._batch = self._batch, None
        if batch is not None:
            batch.commit()

    def abort(self):
        batch, self._batch = self._batch, None
        if batch is not None:
            batch.abort()

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        if kind is None:
            self.commit()
        else:
            self.abort()
        return False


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


def _write(path, put, tail, batch=None):
    """Writes path with put(writer), then tail() (bytes, asked for once the
    variables are in: a reader's tail is known only at its end). A file at a
    path goes to batch (a Batch) when given, else is committed alone."""
    writer, to_path = _writer(path)
    try:
        put(writer)
        end = _checked_tail(tail())
        if end:
            writer.put_tail(end)
        if to_path and batch is not None:
            batch._commit_writer(writer)
        else:
            writer.commit()
    except BaseException:
        writer.abort()
        raise


def _is_frame(obj):
    return type(obj).__name__ == "DataFrame" and hasattr(obj, "columns") and hasattr(obj, "attrs")


def write(path, variables, encoding=None, tail=None, errors="strict", batch=None):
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
    encoding with the errors handler. With batch (a kalvo.Batch) a file at a
    path is put in place only when the batch commits, with one flush to disk
    for all of its files.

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
        return write_frame(path, variables, encoding=encoding, tail=tail, errors=errors,
                           batch=batch)
    encoding = "cp437" if encoding is None else encoding  # a frame's: its own
    _codec(encoding, errors)
    if tail is None:
        def tail():
            return getattr(variables, "tail", None) or b""
    else:
        given = _checked_tail(tail)

        def tail():
            return given
    _write(path, lambda w: _write_variables(w, variables, encoding, errors), tail, batch)
