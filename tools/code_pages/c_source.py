"""C++ source text for the tables that build_tables.py writes."""

OFFSET = 35  # a value v is stored as the character v + 35
PER_LINE = 96


def literal(values):
    """Source lines of a string literal of values (each below 92)."""
    text = "".join(chr(v + OFFSET) for v in values)
    lines = []
    for i in range(0, len(text), PER_LINE):
        chunk = text[i:i + PER_LINE].replace("\\", "\\\\").replace("?", "\\?")
        lines.append('    "' + chunk + '"')
    return lines


def u16_literal(chars):
    out = []
    for c in chars:
        if c.isprintable() and c not in '"\\' and c != "\u00a0":
            out.append(c)
        else:
            out.append("\\u%04x" % ord(c))
    return 'u"' + "".join(out) + '"'


def upper_words(chars):
    words = [0, 0, 0, 0]
    for i, c in enumerate(chars):
        if c.isupper():
            words[i // 32] |= 1 << (i % 32)
    return ", ".join("0x%08xu" % w for w in words)
