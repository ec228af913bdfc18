"""Memory files for the loader checks, each with the records kalvo-export
must give for it.

A memory file is variables back to back, each a 32-byte header followed by
its value:

    name[11] (NUL-terminated when shorter) | type | 4 skipped | width |
    decimals | 14 skipped

The expected records are worked out here from what is stored, with Python's
own tools (struct, datetime, the codecs), not from the program's output.
"""

import codecs
import datetime
import math
import random
import struct

# The value of a date variable that kalvo-export shows as a date, in
# ISO 8601 form; a plain str is a character value.
class Iso(str):
    pass


class Var:
    """One stored variable and the record expected for it."""

    def __init__(self, raw, name, type_, width, decimals, value, text=None, julian=None,
                 cut=False):
        self.raw = raw  # the bytes of the header and value as stored
        self.name = name
        self.type = type_
        self.width = width
        self.decimals = decimals
        self.value = value  # None, str, Iso, float or bool
        self.text = text  # "nan", "inf" or "-inf"
        self.julian = julian  # float
        self.cut = cut


class MemFile:
    """A fixture file: where it is written, the word that names it on the
    command line, its title in the output, its bytes and its records."""

    def __init__(self, disk_name, word, title, variables, tail=b""):
        self.disk_name = disk_name
        self.word = word
        self.title = title
        self.variables = variables
        self.data = b"".join(v.raw for v in variables) + tail


def header(name, type_byte, width, decimals):
    # Junk everywhere first, as real files leave it: only the name up to its
    # NUL, the type, the width and the decimals may be read.
    h = bytearray((0x5A ^ (i * 37)) & 0xFF for i in range(32))
    h[0:len(name)] = name
    if len(name) < 11:
        h[len(name)] = 0
    h[11] = type_byte
    h[16] = width
    h[17] = decimals
    return bytes(h)


def f64(x):
    return struct.pack("<d", x)


def decode(data, page):
    return data.decode(page, errors="replace")


def name_text(name, page="cp437"):
    """A name as exported: the bytes up to its NUL, decoded."""
    return decode(name.split(b"\0", 1)[0], page)


def special_text(x):
    if math.isnan(x):
        return "nan"
    if math.isinf(x):
        return "inf" if x > 0 else "-inf"
    return None


def character(name, text, stored_length=None, flag=0x80, page="cp437", value_bytes=None):
    """A C variable. text is the value as bytes; stored_length defaults to
    its length plus a NUL. The value is the text up to its first NUL."""
    if stored_length is None:
        stored_length = len(text) + 1
    value = (text + b"\0" * stored_length)[:stored_length]
    raw = header(name, ord("C") | flag, stored_length & 0xFF, stored_length >> 8) + value
    shown = value.split(b"\0", 1)[0]
    return Var(raw, name_text(name, page), "C", (stored_length & 0xFF) - 1, stored_length >> 8,
               decode(shown, page))


def numeric(name, x, width=10, decimals=2, flag=0x80):
    raw = header(name, ord("N") | flag, width, decimals) + f64(x)
    special = special_text(x)
    return Var(raw, name_text(name, "cp437"), "N", width, decimals, None if special else x,
               text=special)


# Day 2305508 is 1 March 1600, day 5373484 is 31 December 9999; 1.0E+100 is
# the blank date. A fraction (a time of day) is dropped.
FIRST_DAY = 2305508.0
LAST_DAY = 5373484.0
ORDINAL_OFFSET = 1721425  # Julian day number of date.fromordinal(0)


def expected_date(x):
    """(value, text, julian) for a stored day number."""
    if x > 1e99 and math.log10(x) == 100.0:
        return None, None, None
    if x >= FIRST_DAY and x < LAST_DAY + 1.0:
        day = datetime.date.fromordinal(int(x) - ORDINAL_OFFSET)
        return Iso(day.isoformat()), None, None
    special = special_text(x)
    return None, special, None if special else x


def date(name, x, flag=0x80):
    raw = header(name, ord("D") | flag, 8, 0) + f64(x)
    value, text, julian = expected_date(x)
    return Var(raw, name_text(name, "cp437"), "D", 8, 0, value, text=text, julian=julian)


def logical(name, byte, flag=0x80):
    raw = header(name, ord("L") | flag, 1, 0) + bytes([byte])
    return Var(raw, name_text(name, "cp437"), "L", 1, 0, byte != 0)


def other(name, type_byte, width, decimals, page="cp437"):
    """A variable of any other type letter: no value bytes, value null."""
    raw = header(name, type_byte, width, decimals)
    letter = type_byte & 0x7F
    return Var(raw, name_text(name, page), decode(bytes([letter]), page) if letter else "", width,
               decimals, None)


def cut(var, keep):
    """var cut short by the end of the file after keep value bytes."""
    raw = var.raw[:32 + keep]
    value = None
    if var.type == "C":
        value = var.raw[32:32 + keep].split(b"\0", 1)[0].decode("cp437", errors="replace")
    return Var(raw, var.name, var.type, var.width, var.decimals, value, cut=True)


# Doubles at the edges of text conversion: shortest forms that switch
# between fixed and exponent notation, the extremes, subnormals, values next
# to powers of ten and of two, negative zero.
EDGE_DOUBLES = [
    0.0, -0.0, 1.0, -1.0, 3.0, -0.5, 2.5, 0.1, 0.2, 0.1 + 0.2, 1 / 3, math.pi, math.e,
    123.45, -17.25, 65535.0, 0.001, 1234.5678, -987654.321, 0.1234565, 0.1234564999,
    5e-7, 4.9e-7, -5e-7, -0.0000001, 1e-300, -1e-300, 0.9999995, 999999.9999995,
    1e23, 9.9999999999999995e22, 8.41e21, 123456789012.345678, 1234567890123456789.0,
    1e15 + 0.3, 2.0 ** 80, 1e15, 1e16, 1e17, 1e21, 1e22, 1e-5, 1e-7, 1.5e-7,
    2.0 ** 52, 2.0 ** 53, 2.0 ** 53 + 2, 2.0 ** 63, 2.0 ** 64, 9007199254740993.0,
    123456789012345678.0, 0.000123456789, 4.35, 0.3, 1e308,
    1.7976931348623157e308, -1.7976931348623157e308, 2.2250738585072014e-308,
    2.225073858507201e-308, 5e-324, -5e-324, 1e-323, 4.9406564584124654e-322,
]


def random_doubles(count, seed):
    """Finite doubles of every exponent, from random bit patterns, and
    money-like values of two decimals."""
    rng = random.Random(seed)
    out = []
    while len(out) < count:
        x = struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0]
        if math.isfinite(x):
            out.append(x)
    out += [round(rng.uniform(-1e7, 1e7), 2) for _ in range(count // 2)]
    return out


NAN_PAYLOAD = struct.unpack("<d", struct.pack("<Q", 0x7FF0000000000ABC))[0]
NEGATIVE_NAN = struct.unpack("<d", struct.pack("<Q", 0xFFF8000000000000))[0]

# Texts that test every format's quoting.
AWKWARD_TEXTS = [
    b"Smith & Co",
    b"",
    b'He said "hi"',
    b'"',
    b"O'Brien",
    b"''",
    b"x'); DROP TABLE memvars; --",
    b"\"'); DROP TABLE x; --",
    b"C:\\DOS\\",
    b"\\\\\\\"",
    b"a,b",
    b",",
    b"line1\nline2",
    b"\n",
    b"cr\rcrlf\r\nend",
    b"a lone CR\r here",
    b"tab\there",
    bytes(range(1, 32)) + b"\x7f",
    b"  leading and trailing blanks  ",
    b"NULL",
    b"null",
    b"true",
    b"123",
    b"1e5",
    b"=1+1",
    b"-- not a comment",
    b"/* not a comment */",
    b"\n.tables\n.quit\n",
    b"\n\\q\n\\! echo psql ran this\n",
    b"\n;\nBEGIN;\nCOMMIT;\n",
    b";",
    b"$$ dollar $$",
    b"\xda\xc4\xbf\xb3\xd9\xc4\xc0\xb3",
]


def awkward_names():
    return [b"ABCDEFGHIJK", b"", b'Q"UOTE', b"COM,MA", b"AP'OS", b"BACK\\SL", b"LINE\nFEED",
            b"TAB\tX", b"\x8e\x99\x9a\x81", b"x'); --", b"TWO WORDS", b" LEADING", b"TRAILING ",
            b"CR\rLF\n", b"CR\rONLY", b"\x01\x1f\x7f", b"NUL\0HIDDEN"]


# CP437 box drawing: 3 bytes each in UTF-8.
BOX_BYTES = bytes([0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC0, 0xC5, 0xCD, 0xBA, 0xC9])


def growing_texts():
    """Texts that grow when decoded and escaped: several of about 8,000
    box-drawing bytes, the longest one, which crosses the 64 KiB input block
    and fills several output chunks, and ones mixed with the bytes that CSV
    and SQL quote or escape (quote, comma, apostrophe, CR, LF). Each text
    keeps to a few hundred CRs: the SQL ends a literal at each one, and
    sqlite3 refuses an expression of more than 1000 terms."""
    def boxes(n, start):
        return bytes(BOX_BYTES[(start + i) % len(BOX_BYTES)] for i in range(n))

    def mixed(n, every):
        specials = b"\"',\r\n"
        return bytes(specials[i // every % len(specials)] if i % every == 0
                     else BOX_BYTES[i % len(BOX_BYTES)] for i in range(n))

    variables = []
    for i in range(6):
        variables.append(character(b"BOX%d" % i, boxes(7995 + 3 * i, i)))
        variables.append(numeric(b"AFTER%d" % i, float(i)))
    variables.append(character(b"LONGBOX", boxes(65534, 3)))
    variables.append(character(b"MIXED", mixed(30000, 50)))
    variables.append(character(b"QUOTES", b"'\"" * 20000))
    variables.append(character(b"LONGMIXED", mixed(65534, 90)))
    variables.append(logical(b"END", 1))
    return variables


def main_files(windows=False):
    """The files of the default (CP437) run, in the order given. File names
    with blanks, quotes and a comma make titles that need escaping; a
    quotation mark, a tab and a non-ASCII letter only where the file system
    takes them (not windows)."""
    files = []

    numbers = [numeric(b"N%d" % i, x, width=(i * 7) % 256, decimals=(i * 3) % 256)
               for i, x in enumerate(EDGE_DOUBLES + random_doubles(200, 20240601))]
    numbers += [
        numeric(b"NAN", math.nan),
        numeric(b"NANPAYLOAD", NAN_PAYLOAD),
        numeric(b"NEGNAN", NEGATIVE_NAN),
        numeric(b"INF", math.inf),
        numeric(b"NEGINF", -math.inf),
        numeric(b"WIDE", 1.5, width=255, decimals=255),
        numeric(b"NOFLAG", 42.0, flag=0),
    ]
    files.append(MemFile("NUMBERS.MEM", "numbers", "NUMBERS.MEM", numbers))

    day_numbers = [
        2305508.0, 2305507.0, 2305507.9, 0.0, -0.0, -5.0, -math.inf, 1.0e100, 2415079.0,
        2415080.0, 2440588.0, 2447893.0, 2450143.0, 2450143.5, 2451545.0, 2451545.5,
        2451604.0, 2451604.99, 2451605.0, 2305507.0 + 146097.0, 2488129.0, 5373484.0,
        5373484.9, 5373485.0, 1e99, 1e101, math.inf, math.nan, NEGATIVE_NAN,
    ]
    dates = [date(b"D%d" % i, x) for i, x in enumerate(day_numbers)]
    files.append(MemFile("DATES.MEM", "dates", "DATES.MEM", dates))

    kinds = [
        logical(b"NO", 0),
        logical(b"YES", 1),
        logical(b"T", ord("T")),
        logical(b"FF", 0xFF),
        logical(b"HIGH", 0x80),
        other(b"XTYPE", ord("X") | 0x80, 5, 3),
        other(b"LOWER", ord("n"), 8, 2),
        other(b"NULTYPE", 0x00, 0, 0),
        other(b"HIGHNUL", 0x80, 1, 1),
        other(b"QUOTETYPE", ord('"'), 2, 0),
        other(b"COMMATYPE", ord(","), 2, 0),
        other(b"CTRLTYPE", 0x01, 2, 0),
        other(b"LFTYPE", 0x0A, 2, 0),
        other(b"DELTYPE", 0x7F, 2, 0),
        logical(b"AFTER", 1),
        character(b"HIGHC", b"bit 7 set", flag=0x80),
        character(b"PLAINC", b"bit 7 clear", flag=0),
    ]
    files.append(MemFile("KINDS.MEM", "Kinds", "KINDS.MEM", kinds))

    texts = [character(b"T%d" % i, t) for i, t in enumerate(AWKWARD_TEXTS)]
    texts += [character(n, b"name") for n in awkward_names()]
    texts += [
        character(b"NOLENGTH", b"", stored_length=0),
        character(b"NULINSIDE", b"AB\0CD", stored_length=6),
        character(b"NONUL", b"exactly", stored_length=7),
        character(b"LEN256", b"y" * 300, stored_length=256),
        character(b"PADDED", b"short", stored_length=40),
        character(b"LONGEST", bytes(32 + i % 95 for i in range(65535)), stored_length=65535),
        numeric(b"AFTERLONG", 7.0),
    ]
    files.append(MemFile("TEXTS.MEM", "texts", "TEXTS.MEM", texts))
    files.append(MemFile("GROWING.MEM", "growing", "GROWING.MEM", growing_texts()))

    awkward = [("O'NEIL, CO & 1990.MEM", "o'neil, co & 1990")]
    if not windows:
        awkward.append(('SAY "HI"\tCAF\u00e9.MEM', 'say "hi"\tcaf\u00e9'))
    for disk_name, word in awkward:
        files.append(MemFile(disk_name, word, disk_name, [character(b"TITLED", b"x")]))

    files.append(MemFile("EMPTY.MEM", "empty", "EMPTY.MEM", []))
    one = numeric(b"ONE", 1.0)
    files.append(MemFile("EOF.MEM", "eof", "EOF.MEM", [one], tail=b"\x1a"))
    files.append(MemFile("CUTHEAD.MEM", "cuthead", "CUTHEAD.MEM", [one],
                         tail=header(b"GONE", ord("N"), 8, 0)[:31]))
    cuts = [
        ("CUTC", [one, cut(character(b"PART", b"ABCDEFGH", stored_length=10), 4)]),
        ("CUTC0", [cut(character(b"NOTHING", b"ABCDEFGH", stored_length=10), 0)]),
        ("CUTCNUL", [cut(character(b"NULPART", b"AB\0CDEFG", stored_length=10), 4)]),
        ("CUTN", [cut(numeric(b"NUM", 123.45), 3)]),
        ("CUTD", [cut(date(b"DAY", 2447893.0), 7)]),
        ("CUTL", [one, cut(logical(b"FLAG", 1), 0)]),
    ]
    for stem, variables in cuts:
        files.append(MemFile(stem + ".MEM", stem.lower(), stem + ".MEM", variables))
    return files


# Known characters of the DOS code pages, stated here on their own: they
# must hold whatever Python's codec tables say.
KNOWN_CHARACTERS = {
    "CP437": {0xDA: "\u250c", 0xC4: "\u2500", 0xBF: "\u2510", 0xB3: "\u2502", 0xC9: "\u2554",
              0xCD: "\u2550", 0xDB: "\u2588", 0xB0: "\u2591", 0x8E: "\u00c4", 0x81: "\u00fc",
              0xE1: "\u00df", 0xE3: "\u03c0", 0x9C: "\u00a3", 0xFE: "\u25a0", 0xFF: "\u00a0"},
    "CP850": {0x82: "\u00e9", 0x9B: "\u00f8", 0x9D: "\u00d8", 0xD5: "\u0131", 0xA9: "\u00ae",
              0xB5: "\u00c1", 0xE1: "\u00df", 0xEE: "\u00af", 0xC4: "\u2500"},
    "CP852": {0xA5: "\u0105", 0x9F: "\u010d", 0xE7: "\u0161", 0x86: "\u0107", 0xBD: "\u017b",
              0x88: "\u0142", 0xD8: "\u011b", 0xFD: "\u0159"},
    "CP866": {0x80: "\u0410", 0x8F: "\u041f", 0xA0: "\u0430", 0xAF: "\u043f", 0xE0: "\u0440",
              0xEF: "\u044f", 0xF0: "\u0401", 0xF1: "\u0451", 0xFC: "\u2116"},
    "CP1251": {0xC0: "\u0410", 0xFF: "\u044f", 0xA8: "\u0401", 0xB9: "\u2116"},
    "CP1252": {0x80: "\u20ac", 0x9F: "\u0178", 0xE9: "\u00e9"},
    "ISO-8859-1": {0x80: "\u0080", 0xA4: "\u00a4", 0xE9: "\u00e9", 0xFF: "\u00ff"},
    "CP737": {0x80: "\u0391", 0x98: "\u03b1", 0xE0: "\u03c9"},
    "CP857": {0x8D: "\u0131", 0x98: "\u0130", 0xA7: "\u011f"},
    "CP862": {0x80: "\u05d0", 0x9A: "\u05ea"},
    "CP1250": {0x8A: "\u0160", 0xB9: "\u0105"},
    "ISO-8859-5": {0xB0: "\u0410", 0xF0: "\u2116"},
}

# Bytes that the page leaves undefined: each must become U+FFFD.
UNDEFINED_BYTES = {"CP1252": [0x81, 0x8D, 0x8F, 0x90, 0x9D], "CP1251": [0x98],
                   "CP1250": [0x81, 0x83, 0x88, 0x90, 0x98], "CP857": [0xD5, 0xE7, 0xF2]}

PYTHON_CODEC = {"CP437": "cp437", "CP850": "cp850", "CP852": "cp852", "CP866": "cp866",
                "CP1251": "cp1251", "CP1252": "cp1252", "ISO-8859-1": "latin-1",
                "CP737": "cp737", "CP857": "cp857", "CP862": "cp862", "CP1250": "cp1250",
                "ISO-8859-5": "iso8859_5"}


def code_page_file(page):
    """A file whose texts hold every byte but NUL, for the page's run."""
    codec = PYTHON_CODEC[page]
    every = bytes(range(1, 256))
    high = bytes(range(0x80, 0x8B))
    variables = [
        character(b"ALL", every, page=codec),
        character(high, b"name of high bytes", page=codec),
    ]
    for byte, char in KNOWN_CHARACTERS.get(page, {}).items():
        v = character(b"K%02X" % byte, bytes([byte]), page=codec)
        if v.value != char:
            raise AssertionError("%s byte %02X: codec gives %r, expected %r" %
                                 (page, byte, v.value, char))
        variables.append(v)
    for byte in UNDEFINED_BYTES.get(page, []):
        v = character(b"U%02X" % byte, bytes([byte]), page=codec)
        if v.value != "\ufffd":
            raise AssertionError("%s byte %02X is defined in the codec" % (page, byte))
        variables.append(v)
    stem = page.replace("-", "")
    return MemFile(stem + ".MEM", stem.lower(), stem + ".MEM", variables)
