"""usecols: the variables to keep, by name or by the wildcard patterns of
kalvo-export's --variables, matched as it matches them: on the name's
UTF-8 bytes, * any run of bytes, ? exactly one byte, letters without regard
to ASCII case."""

import re


def _pattern(text):
    if not isinstance(text, str):
        raise TypeError(f"usecols: expected str patterns, not {type(text).__name__}")
    if not text:
        raise ValueError("usecols: an empty name pattern")
    parts = []
    for b in text.encode("utf-8", "surrogatepass"):
        c = bytes([b])
        parts.append(b".*" if c == b"*" else b"." if c == b"?" else re.escape(c))
    return b"".join(parts)


def _selector(usecols):
    """None (every variable), or a callable: name (str) -> bool."""
    if usecols is None:
        return None
    if callable(usecols):
        return lambda name: bool(usecols(name))
    if isinstance(usecols, str):
        usecols = usecols.split(",")  # as --variables takes them
    try:
        patterns = [_pattern(p) for p in usecols]
    except TypeError:
        if not hasattr(usecols, "__iter__"):
            raise TypeError(f"usecols: expected names or patterns (str or a list of str) or a "
                            f"callable, not {type(usecols).__name__}") from None
        raise
    if not patterns:
        return lambda name: False
    match = re.compile(b"(?:" + b"|".join(patterns) + b")", re.DOTALL | re.IGNORECASE).fullmatch
    return lambda name: match(name.encode("utf-8", "surrogatepass")) is not None
