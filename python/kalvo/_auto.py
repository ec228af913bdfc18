"""encoding="auto": each file decoded with the code page that the library
guesses from all of its names and texts, read in a first pass."""

import os
import warnings

from ._codec import _codec
from ._kalvo import _guess_rest


def _is_auto(encoding):
    return isinstance(encoding, str) and encoding.lower() == "auto"


def _file_object(obj):
    return (hasattr(obj, "read") or hasattr(obj, "readinto")) and not isinstance(
        obj, (str, bytes, os.PathLike))


def _whole(source):
    """The bytes of a file object from where it stands to its end."""
    if hasattr(source, "read"):
        return bytes(source.read())
    parts, block = [], bytearray(1 << 16)
    while True:
        n = source.readinto(block)
        if not n:
            return b"".join(parts)
        parts.append(bytes(block[:n]))


def _seekable(source):
    try:
        return bool(source.seekable())
    except (AttributeError, OSError, ValueError):
        return False


def _guess(source, open_, label, stacklevel):
    """(page, source to read again): the guess of source's page, as the
    library names it ("CP850"; "CP437", with a RuntimeWarning, when the
    texts tell too little). A path and bytes in memory are read twice, a
    seekable file object from where it stands and back, and a file object
    that cannot seek is read into memory first."""
    start = None
    if _file_object(source):
        if _seekable(source):
            start = source.tell()
        else:
            source = memoryview(_whole(source))
    table, decode = _codec("latin-1", "strict")
    with open_(source, table, decode) as reader:
        sure, page, _, _ = _guess_rest(reader)
    if start is not None:
        source.seek(start)
    if not sure:
        warnings.warn(f"{label}: too little evidence to guess the code page; decoded with {page}",
                      RuntimeWarning, stacklevel=stacklevel)
    return page, source


def _label(source):
    name = getattr(source, "name", None) if _file_object(source) else source
    try:
        return os.fsdecode(os.fspath(name))
    except TypeError:
        return "source"
