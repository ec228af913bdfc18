"""Code pages: the table of a single-byte codec, as the readers decode
names and texts with it."""

import codecs
import functools


@functools.lru_cache(maxsize=64)
def _codec(encoding, errors):
    """(table, decode) for a code page: each byte's code point, or -1 for a
    byte the page leaves undefined (decode, with the errors handler, gives
    the text that holds one). Only a single-byte page is accepted, one
    byte one character, whatever its neighbours, as kalvo-export accepts:
    ValueError otherwise."""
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
        except (UnicodeError, TypeError, ValueError):
            chars.append("")  # no character alone: not single-byte
    # Every pair of bytes, one after another, decodes to the characters of
    # its two bytes: no byte starts a sequence, and none changes a state.
    probe = bytes(b for first in range(256) for second in range(256) for b in (first, second))
    alone = ["\ufffd" if c is None or len(c) != 1 else c for c in chars]
    try:
        single = probe.decode(encoding, "replace") == "".join(alone[b] for b in probe)
    except (UnicodeError, TypeError, ValueError):
        single = False
    if not single or any(c is not None and len(c) != 1 for c in chars):
        raise ValueError(f"encoding: {encoding!r} is not a single-byte code page")
    table = [ord(c) if c is not None else -1 for c in chars]
    return table, lambda data: data.decode(encoding, errors)
