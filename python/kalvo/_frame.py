"""read_frame: one or many memory files as a pandas.DataFrame, a row per
variable, built in one pass; in chunks on request."""

import datetime
import glob
import os
import warnings

from ._auto import _guess, _is_auto
from ._codec import _codec
from ._kalvo import Columns
from ._names import _selector
from ._reading import _BUFFERS, _file_object, _open, _path


def _label(source):
    """What a source is called in the file column and the metadata."""
    if isinstance(source, _BUFFERS):
        return None
    if _file_object(source, "read") or _file_object(source, "readinto"):
        name = getattr(source, "name", None)
        return os.fsdecode(name) if isinstance(name, (str, bytes, os.PathLike)) else None
    try:
        return os.fsdecode(os.fspath(source))
    except TypeError:
        return None  # _open says what is wrong with it


def _sources(source):
    """(many, [source, ...]): a list, or a glob pattern, of sources is many."""
    if isinstance(source, (list, tuple)):
        return True, list(source)
    if isinstance(source, str) and glob.has_magic(source) and not os.path.lexists(source):
        found = sorted(glob.glob(source))
        if not found:
            raise FileNotFoundError(2, "no file matches the pattern", source)
        return True, found
    return False, [source]


def _file_meta(label, tail, suspect, page=None):
    """A file's metadata: its tail (None when nrows ended the reading before
    the file's end), and suspect: None, or where the first variable whose
    type letter is not C, N, D or L lies (after it the file may hold no
    variables, as in a compressed or text file), which also warns."""
    meta = {"encoding": page} if page is not None else {}
    if suspect is None:
        return {**meta, "tail": tail, "suspect": None}
    index, offset = suspect
    warnings.warn(f"{label}: variable {index + 1} at byte {offset} has a type letter other than "
                  "C, N, D or L; what follows may not be variables", RuntimeWarning, stacklevel=4)
    return {**meta, "tail": tail, "suspect": {"variable": index + 1, "offset": offset}}


def _attrs(many, encoding, metas, file):
    if many:
        return {"encoding": encoding, "files": metas}
    return {"file": file, "encoding": encoding,
            **metas.get(file, {"tail": None, "suspect": None})}


def _guessed(source, label, cols, errors):
    """encoding="auto": (page, source to read, table, decode) of one
    source, its guess set in cols."""
    page, source = _guess(source, lambda s, t, d: _open(s, t, d, _BUFFERS), label or "source", 6)
    table, decode = _codec(page.lower(), errors)
    cols.set_codec(table, decode)
    return page, source, table, decode


def _batches(many, sources, cols, table, decode, nrows, chunksize, auto_errors=None):
    """Yields the metadata of the files ended since the last yield, each time
    chunksize rows are in cols (once at the end without chunksize). With
    auto_errors, each file is decoded with its own guess, which its
    metadata names ("encoding")."""
    left = -1 if nrows is None else nrows
    metas, rows, yielded = {}, 0, False
    for source in sources:
        if left == 0:
            break
        label = _label(source)
        page = None
        if auto_errors is not None:
            page, source, table, decode = _guessed(source, label, cols, auto_errors)
        if chunksize is None and not isinstance(source, _BUFFERS) and not (
                _file_object(source, "read") or _file_object(source, "readinto")):
            encoded, given = _path(source, "source")
            n, tail, suspect = cols.add_path(encoded, given, label, left)
            rows, left = rows + n, left - n if left > 0 else left
            metas[label] = _file_meta(label, tail, suspect, page)
            continue
        with _open(source, table, decode, _BUFFERS) as reader:
            while True:
                want = chunksize - rows if chunksize else left
                if left >= 0 and (want < 0 or want > left):
                    want = left
                n, tail, suspect = cols.add_reader(reader, label, want)
                rows, left = rows + n, left - n if left > 0 else left
                if tail is not None or left == 0:
                    metas[label] = _file_meta(label, tail, suspect, page)
                    break
                yield metas
                metas, rows, yielded = {}, 0, True
    if rows or metas or not yielded:
        yield metas


def _typed(columns):
    """The value column as the SQL export's typed columns."""
    import numpy
    import pandas

    types, values, cut = columns["type"], columns.pop("value"), columns["cut"]
    n = len(values)
    numbers = numpy.full(n, numpy.nan)
    is_n = (types == "N") & ~cut
    numbers[is_n] = values[is_n].astype(float)
    dates = numpy.full(n, None, dtype=object)
    julian = numpy.full(n, numpy.nan)
    for i in numpy.flatnonzero(types == "D"):
        v = values[i]
        if isinstance(v, datetime.date):
            dates[i] = v
        elif isinstance(v, float):
            julian[i] = v
    is_l = (types == "L") & ~cut
    truth = numpy.zeros(n, dtype=bool)
    truth[is_l] = values[is_l].astype(bool)
    columns["character_value"] = numpy.where(types == "C", values, None)
    columns["numeric_value"] = numbers
    columns["date_value"] = dates
    columns["logical_value"] = pandas.arrays.BooleanArray(truth, ~is_l)
    columns["julian"] = julian


def _frame(columns, dates, typed, attrs):
    import pandas

    if dates == "datetime64":
        first = (pandas.Timestamp.min + pandas.Timedelta(days=1)).date()
        last = pandas.Timestamp.max.date()
        values = columns["value"]
        for i, v in enumerate(values):
            if type(v) is datetime.date and first <= v <= last:
                values[i] = pandas.Timestamp(v)
    if typed:
        _typed(columns)
    order = [c for c in ("header", "raw") if c in columns]
    columns.update((c, columns.pop(c)) for c in order)  # the stored bytes last
    frame = pandas.DataFrame(columns, copy=False)
    frame.attrs.update(attrs)
    return frame


def _checked(dates, nrows, chunksize):
    if dates not in ("date", "datetime64"):
        raise ValueError(f"dates: expected 'date' or 'datetime64', not {dates!r}")
    for argument, given in (("nrows", nrows), ("chunksize", chunksize)):
        if given is None:
            continue
        if isinstance(given, bool) or not isinstance(given, int):
            raise TypeError(f"{argument}: expected int, not {type(given).__name__}")
        if given < (0 if argument == "nrows" else 1):
            raise ValueError(f"{argument}: {given} is not a count of rows")


def read_frame(source, encoding="cp437", errors="replace", dates="date", usecols=None,
               nrows=None, chunksize=None, typed=False, raw=True):
    """Reads memory files into a pandas.DataFrame, one row per variable,
    with the columns of kalvo.Variable: name, type (str), width, decimals
    (int64), value (object: the values of kalvo.Variable), cut (bool), and
    header and raw (the stored bytes, which write_frame puts back for an
    unchanged row; raw=False leaves them out).

    source is what kalvo.open takes, bytes too (a file's contents), or a
    list of such or a glob pattern of paths ("ARCHIVE/*.MEM", sorted): many
    files give one frame, with a file column first (the path as given).
    usecols keeps only the variables whose names match: a list of names or
    of kalvo-export's --variables patterns (* and ?, in any ASCII case; a
    str is split at commas as --variables is), or a callable given each name;
    the others' values are not decoded. nrows reads at most that many rows;
    chunksize gives an iterator of frames of that many rows (the last may
    hold fewer), reading as it goes, in constant memory. typed=True gives the
    SQL export's typed columns in place of value: character_value (object),
    numeric_value (float64), date_value (object, datetime.date), and
    logical_value (boolean), NA where a row has none, and julian (a date's
    day number outside the calendar). dates="datetime64" makes the dates
    that a pandas.Timestamp can hold (1677-09-22 to 2262-04-11) Timestamps.

    The metadata is in frame.attrs, read in the same pass: "encoding"; for
    one source "file" (the path, or None) and "tail" (the bytes after the
    last variable; None when nrows ended the reading first); for many,
    "files", a dict from each file to its {"tail": ...}. pandas is imported
    here only. Errors as for kalvo.open(); a pattern that matches no file is
    FileNotFoundError.

    encoding="auto" decodes each file with its own guess, as kalvo.open
    does (a file object that cannot seek is read into memory first; ASCII
    alone gives CP437 and a RuntimeWarning): for one source
    attrs["encoding"] is the guessed page ("CP850"); for many it is "auto",
    and each file's entry in attrs["files"] has its "encoding".
    """
    _checked(dates, nrows, chunksize)
    auto = _is_auto(encoding)
    table, decode = _codec("cp437" if auto else encoding, errors)
    select = _selector(usecols)
    many, sources = _sources(source)
    import pandas  # noqa: F401 (before any file is read: ImportError at once)

    def frames():
        nonlocal encoding, table, decode
        cols = Columns(table, decode, select, many, raw)
        file = None if many else _label(sources[0])
        if auto and not many:
            # One source: guessed before its first chunk, which names it.
            encoding, sources[0], table, decode = _guessed(sources[0], file, cols, errors)
        for metas in _batches(many, sources, cols, table, decode, nrows, chunksize,
                              errors if auto and many else None):
            yield _frame(cols.take(), dates, typed,
                         _attrs(many, "auto" if auto and many else encoding, metas, file))

    if chunksize is not None:
        return frames()
    return next(frames())
