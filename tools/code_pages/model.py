"""The model of the code-page guess, shared by the table builder and the
accuracy measurement: the pages, the classes of characters, and which
pages serve which languages."""

import functools
import unicodedata

import cldr_text

# The pages in the order of preference when two decode a file alike: the
# DOS pages first (the files come from DOS applications), CP437 (the
# default) first of all. Each is (name callers see, Python codec, family:
# "d" DOS, "w" Windows, "k" KOI8).
PAGES = [("CP437", "cp437", "d"), ("CP850", "cp850", "d"), ("CP865", "cp865", "d"),
         ("CP852", "cp852", "d"), ("CP857", "cp857", "d"), ("CP866", "cp866", "d"),
         ("CP737", "cp737", "d"), ("CP1252", "cp1252", "w"), ("CP1250", "cp1250", "w"),
         ("CP1251", "cp1251", "w"), ("CP1253", "cp1253", "w"), ("KOI8-R", "koi8_r", "k")]

BOUNDARY, SYMBOL, FOREIGN, FIRST_LETTER = 0, 1, 2, 3
MAX_LETTERS = 47  # letters 3..49
FIRST_BOX = 50  # box pieces 50..90 (one for every block and shade)
# A language serves a page when this share of its held-out items encodes.
SERVED = 0.90


def decode(codec, byte):
    try:
        return bytes([byte]).decode(codec)
    except UnicodeDecodeError:
        return "\ufffd"


def high_half(codec):
    return [decode(codec, b) for b in range(128, 256)]


def is_block(c):
    return 0x2580 <= ord(c) <= 0x25A0


def is_box(c):
    return 0x2500 <= ord(c) <= 0x257F


def box_pieces():
    """The box-drawing characters of the pages, sorted, then one piece that
    stands for every block and shade."""
    chars = set()
    for _, codec, _ in PAGES:
        chars.update(c for c in high_half(codec) if is_box(c))
    return sorted(chars)


def box_edges(c):
    """(left, right, across) of a box-drawing character: its left and right
    line, ' ' none, 's' single (light), 'd' double, 'h' heavy; across 'v'
    when it has a line up or down, else ' '. A block or shade is 'bbb'."""
    if is_block(c):
        return "b", "b", "b"
    words = unicodedata.name(c).split()[2:]
    weights = {"LIGHT": "s", "SINGLE": "s", "DOUBLE": "d", "HEAVY": "h"}
    overall = weights.get(words[0])
    left = right = across = " "
    for segment in " ".join(words).split(" AND "):
        tokens = segment.split()
        weight = next((weights[t] for t in tokens if t in weights), overall)
        for t in tokens:
            if t in ("LEFT", "HORIZONTAL"):
                left = weight
            if t in ("RIGHT", "HORIZONTAL"):
                right = weight
            if t in ("UP", "DOWN", "VERTICAL"):
                across = "v"
    return left, right, across


def is_mark(c):
    """Whether c is a character of some page's high half that is no letter
    (but for the ordinal indicators of "1º", "2ª") and no box-drawing piece:
    °, ², µ, « and the like."""
    ordinal = "ORDINAL INDICATOR" in unicodedata.name(c, "")
    return ((ordinal or not is_letter(c)) and not is_box(c) and not is_block(c)
            and c in _page_chars())


@functools.cache
def _page_chars():
    return frozenset(c for _, codec, _ in PAGES for c in high_half(codec))


def lower(c):
    low = c.lower()
    return low if len(low) == 1 else c


SCRIPTS = ("LATIN", "CYRILLIC", "GREEK")


def script_of(c):
    """LATIN, CYRILLIC or GREEK for a letter of that script, else COMMON
    (ª, º, µ and the characters that are no letters)."""
    word = unicodedata.name(c, "?").split()[0]
    return word if word in SCRIPTS and is_letter(c) else "COMMON"


def is_letter(c):
    return unicodedata.category(c).startswith("L")


def class_of(c, alphabet, pieces, known):
    """The class of a character in a language of that alphabet: a letter
    outside it is an other letter when one of the known alphabets (those of
    every language) has it, in the script of this one; else a symbol."""
    if ord(c) < 128 and not is_letter(c):
        return BOUNDARY
    if is_block(c):
        return FIRST_BOX + len(pieces)
    if is_box(c):
        return FIRST_BOX + pieces.index(c)
    low = lower(c)
    if low in alphabet:
        return FIRST_LETTER + alphabet.index(low)
    if is_letter(c) and low in known and script_of(c) in ("COMMON", script_of(alphabet[-1])):
        return FOREIGN
    return SYMBOL


def encodes(text, codec):
    try:
        text.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def served_pages(test_items):
    """The codecs of the pages that serve a language: those that encode
    nearly all of its held-out items beyond ASCII."""
    wide = [t for t in test_items if not t.isascii()]
    served = []
    for _, codec, _ in PAGES:
        good = sum(1 for t in wide if encodes(t, codec))
        if good >= SERVED * len(wide):
            served.append(codec)
    return served


def languages():
    """[(code, training items, held-out items, served codecs)] of the
    languages that some page serves."""
    out = []
    for lang in cldr_text.LANGUAGES:
        train, test = cldr_text.split(lang)
        served = served_pages(test)
        if served:
            out.append((lang, train, test, served))
    return out
