"""write_frame: read_frame's inverse. A row whose fields are what its stored
bytes hold is written from them; any other is a kalvo.Variable, written as
write() writes an edit."""

import datetime
import math
import os

from . import _kalvo
from ._codec import _codec
from ._kalvo import Columns, Reader
from ._output import Batch, _write
from ._writing import _put

_FIELDS = ("name", "type", "width", "decimals", "value", "cut")


def _missing(v):
    return v is None or v is _kalvo or (isinstance(v, float) and math.isnan(v)) or (
        type(v).__name__ in ("NAType", "NaTType"))


def _typed_value(row):
    kind = row["type"]
    column = {"C": "character_value", "N": "numeric_value", "L": "logical_value"}.get(kind)
    if column is not None:
        v = row[column]
        return None if kind != "N" and _missing(v) else v
    if kind == "D":
        if not _missing(row["date_value"]):
            return row["date_value"]
        return None if _missing(row["julian"]) else row["julian"]
    return None


def _rows(frame, index):
    """The rows at index (positions) as dicts of the fields present."""
    columns = [c for c in (*_FIELDS, "header", "raw", "character_value", "numeric_value",
                           "date_value", "logical_value", "julian") if c in frame.columns]
    lists = {c: frame[c].iloc[index].tolist() for c in columns}
    rows = [dict(zip(columns, values)) for values in zip(*lists.values())]
    if "value" not in frame.columns:
        if "character_value" not in frame.columns:
            raise ValueError("frame: no value column (nor read_frame's typed columns)")
        for row in rows:
            row["value"] = _typed_value(row)
    return rows


def _same(a, b):
    if isinstance(a, datetime.datetime):
        a = a.date()
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    return type(a) is type(b) and a == b


def _stored(rows, table, decode):
    """What the stored bytes of each row hold (a dict of _FIELDS), or None
    for a row without them."""
    held = [i for i, r in enumerate(rows)
            if isinstance(r.get("header"), bytes) and isinstance(r.get("raw"), bytes)]
    out = [None] * len(rows)
    if not held:
        return out
    data = b"".join(rows[i]["header"] + rows[i]["raw"] for i in held)
    cols = Columns(table, decode, None, False, True)
    with Reader._from_buffer(data, None, table, decode) as reader:
        count, tail, _ = cols.add_reader(reader, None, -1)
    found = cols.take()
    if count != len(held) or tail != b"" or found["raw"].tolist() != [rows[i]["raw"] for i in held]:
        return out  # bytes that do not stand alone: every such row is checked on its own
    lists = [found[c].tolist() for c in _FIELDS]
    for i, values in zip(held, zip(*lists)):
        out[i] = dict(zip(_FIELDS, values))
    return out


def _field(row, name):
    v = row.get(name)
    return None if _missing(v) else v


def _put_rows(writer, rows, encoding, errors):
    table, decode = _codec(encoding, "strict" if errors == "strict" else "replace")
    for i, (row, stored) in enumerate(zip(rows, _stored(rows, table, decode))):
        try:
            if stored is not None and all(_same(row.get(f, stored[f]), stored[f])
                                          for f in _FIELDS):
                writer.put_raw(row["header"], row["raw"])
                continue
            header = _field(row, "header")
            v = _kalvo.Variable(row["name"], _field(row, "value"), type=_field(row, "type"),
                                width=_field(row, "width"), decimals=_field(row, "decimals"),
                                header=header, raw=_field(row, "raw") if header else None)
            _put(writer, v, encoding, errors)
        except (TypeError, ValueError) as e:
            raise type(e)(f"frame row {i}: {e}") from None


def _target(directory, file):
    base = os.path.basename(os.fsdecode(file)) if isinstance(file, (str, bytes)) else ""
    if base in ("", ".", ".."):
        raise ValueError(f"frame: the file {file!r} names no file in the directory")
    return os.path.join(directory, base)


def write_frame(path, frame, encoding=None, tail=None, errors="strict", directory=None,
                batch=None):
    """Writes a frame of read_frame's columns as a memory file, each row a
    variable in the frame's order: read_frame's inverse. A frame read from a
    file and written back unchanged gives the file's bytes; an edited cell is
    written as write() writes an edited variable (see kalvo.write), and a
    row without stored bytes as a variable made by hand. The value column,
    or read_frame's typed columns, give the values; type, width and
    decimals may be left out for rows made by hand. encoding defaults to the
    frame's attrs["encoding"], tail to its attrs["tail"].

    A frame of many files (a file column) is written with directory=: each
    file (the last part of its name) in that folder, with its tail from
    attrs["files"]; path is then None. They are flushed to disk once for
    all, and none is replaced unless every one was written. With batch (a
    kalvo.Batch) the files are put in place when that batch commits.
    kalvo.write(path, frame) is write_frame(path, frame). Errors as for
    kalvo.write, naming the frame row (its position) that is wrong.
    """
    if encoding is None:
        encoding = frame.attrs.get("encoding", "cp437")
    _codec(encoding, errors)
    if "name" not in frame.columns:
        raise ValueError("frame: no name column (write_frame takes read_frame's columns)")
    if directory is None:
        if "file" in frame.columns and frame["file"].nunique() > 1:
            raise ValueError("frame: rows of several files (a file column); give directory=")
        given = frame.attrs.get("tail") if tail is None else tail
        rows = _rows(frame, range(len(frame)))
        _write(path, lambda w: _put_rows(w, rows, encoding, errors),
               lambda: given or b"", batch)
        return
    if path is not None or tail is not None:
        raise TypeError("write_frame: with directory=, path is None and each tail is the file's")
    if "file" not in frame.columns:
        raise ValueError("frame: directory= writes the files of a file column; there is none")
    files = {}
    for i, file in enumerate(frame["file"].tolist()):
        files.setdefault(file, []).append(i)
    metas = frame.attrs.get("files", {})
    # One flush to disk for all the files (the caller's batch, or one of
    # its own), and none replaced unless every one was written.
    own = batch is None
    batch = Batch() if own else batch
    try:
        for file, index in files.items():
            rows = _rows(frame, index)
            end = (metas.get(file) or {}).get("tail") or b""
            _write(_target(directory, file), lambda w, r=rows: _put_rows(w, r, encoding, errors),
                   lambda e=end: e, batch)
    except BaseException:
        if own:
            batch.abort()
        raise
    if own:
        batch.commit()
