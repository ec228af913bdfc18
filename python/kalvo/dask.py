"""Many memory files as one dask.dataframe, read by Dask's workers: a row
per variable, with read_frame's columns and a file column.

    import kalvo.dask
    frame = kalvo.dask.read_frame("ARCHIVE/*.MEM", usecols=["TOTAL*"])
    frame.groupby("file").value.count().compute()

Needs Debian's python3-dask (and python3-distributed for a cluster); the
kalvo module itself does not.
"""

import glob as _glob
import os as _os
import uuid as _uuid

try:
    import dask.dataframe as _dd
except ImportError as _e:
    raise ImportError("kalvo.dask needs Dask: install Debian's python3-dask (and "
                      "python3-distributed to run it on a cluster)") from _e

from ._frame import read_frame as _read_frame

__all__ = ["read_frame"]

# A task costs Dask some milliseconds whatever its size, as much as reading
# a few hundred files: a partition of 1,000 keeps that cost small, and 4,000
# files still make a partition for each of 4 workers.
FILES_PER_PARTITION = 1000


def _paths(pattern):
    if isinstance(pattern, (list, tuple)):
        found = sorted(_os.fsdecode(_os.fspath(p)) for p in pattern)
    else:
        found = sorted(_glob.glob(_os.fsdecode(_os.fspath(pattern))))
    if not found:
        raise FileNotFoundError(2, "no file matches the pattern", pattern)
    for p in found:
        if "\0" in p:  # a partition's paths travel joined by NUL
            raise ValueError(f"source: the path {p!r} holds a NUL character")
    return found


def _partition(paths, options):
    frame = _read_frame(paths.split("\0"), **options)
    frame.attrs.clear()  # else each file's metadata travels with every result made of it
    return frame


def read_frame(pattern, encoding="cp437", errors="replace", dates="date", usecols=None,
               typed=False, raw=False, files_per_partition=FILES_PER_PARTITION):
    """A dask.dataframe of the files that pattern (a glob pattern, or a list
    of paths) names, sorted, files_per_partition of them to a partition. The
    columns are those of kalvo.read_frame for many files (raw=False leaves
    out the stored bytes), fixed whatever the files hold (no file is read
    to learn them). usecols is applied as each file is read, so the values
    of the other variables are not decoded. The metadata of kalvo.read_frame
    (frame.attrs) is not carried, not even by a partition. Each call reads
    the files anew, whatever a cluster still holds of an earlier call. A
    pattern that matches no file is FileNotFoundError; the other arguments
    are kalvo.read_frame's.
    """
    if isinstance(files_per_partition, bool) or not isinstance(files_per_partition, int) or \
            files_per_partition < 1:
        raise ValueError(f"files_per_partition: expected a count of files, not "
                         f"{files_per_partition!r}")
    paths = _paths(pattern)
    options = {"encoding": encoding, "errors": errors, "dates": dates, "usecols": usecols,
               "typed": typed, "raw": raw}
    meta = _read_frame([], **options)  # the schema, and the arguments checked at once
    meta.attrs.clear()
    # A partition's paths as one string: the scheduler serialises a tuple
    # of task arguments item by item, tens of microseconds a path, where
    # one string is one item. The token is new at every call: the files may
    # have changed since an earlier call, whose partitions a cluster may
    # still hold.
    groups = ["\0".join(paths[i:i + files_per_partition])
              for i in range(0, len(paths), files_per_partition)]
    return _dd.from_map(_partition, groups, args=[options], meta=meta, enforce_metadata=False,
                        label="kalvo-read-frame", token=_uuid.uuid4().hex)
