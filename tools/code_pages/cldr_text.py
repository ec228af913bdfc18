"""The texts that the code-page guess learns from and is measured on.

They come from the Unicode CLDR XML of the Debian package unicode-cldr-core
(/usr/share/unicode/cldr/common): the localized names of languages,
territories, scripts, months, days, units and the like (main/LANG.xml), and
the names and keywords of emoji (annotations/LANG.xml), one item per
element or keyword, NFC, without duplicates.

Each item goes either to the tables (training) or to the accuracy corpus
(held out), by a hash of the language and the item: the first byte of
sha256("LANG\\0ITEM") below 52 (one item in five) holds it out. The split
thus depends on nothing but the item, and an item is never on both sides.
"""

import hashlib
import os
import re
import unicodedata
import xml.etree.ElementTree as ET

CLDR = "/usr/share/unicode/cldr/common"
PACKAGE = "unicode-cldr-core"

# The languages modelled: those that DOS and Windows code pages of the list
# serve. English is not modelled (it needs no byte above 127); its items
# make the corpus's ASCII-only files.
LANGUAGES = ("de fr es it pt nl sv da no fi is ca "
             "cs sk pl hu hr sl sq ro tr ru uk be bg sr mk el").split()

# Sections whose elements are patterns, symbols or lists rather than words.
SKIPPED = {"identity", "characters", "delimiters", "numbers", "layout", "contextTransforms",
           "listPatterns", "posix", "characterLabels", "typographicNames", "personNames"}


def _texts(path, annotations):
    out = []

    def walk(element):
        tag = element.tag
        if tag in SKIPPED or element.get("draft") == "unconfirmed":
            return
        text = (element.text or "").strip()
        if text and not len(element):
            if annotations:
                out.extend(t.strip() for t in text.split("|"))
            elif "{" not in text and "↑↑↑" not in text:
                out.append(text)
        for child in element:
            walk(child)

    walk(ET.parse(path).getroot())
    return out


# Typographic marks that DOS applications stored as their ASCII forms.
PLAIN = str.maketrans({"\u2019": "'", "\u2018": "'", "\u02bc": "'", "\u201c": '"', "\u201d": '"',
                       "\u201e": '"', "\u2013": "-", "\u2014": "-", "\u200b": None,
                       "\u00a0": " ", "\u202f": " "})


def items(lang):
    """The items of a language, sorted, each with at least one letter."""
    texts = []
    for sub, annotations in (("main", False), ("annotations", True)):
        path = os.path.join(CLDR, sub, lang + ".xml")
        if os.path.exists(path):
            texts.extend(_texts(path, annotations))
    seen = set()
    for t in texts:
        t = unicodedata.normalize("NFC", re.sub(r"\s+", " ", t.translate(PLAIN))).strip()
        if any(c.isalpha() for c in t):
            seen.add(t)
    return sorted(seen)


def held_out(lang, item):
    return hashlib.sha256((lang + "\0" + item).encode("utf-8")).digest()[0] < 52


def split(lang):
    """(training items, held-out items) of a language."""
    train, test = [], []
    for item in items(lang):
        (test if held_out(lang, item) else train).append(item)
    return train, test


def package_version():
    """The installed version of the source package ("41-0.1"), or None."""
    try:
        with open("/var/lib/dpkg/status", encoding="utf-8") as f:
            for block in f.read().split("\n\n"):
                if block.startswith("Package: " + PACKAGE + "\n"):
                    m = re.search(r"^Version: (.*)$", block, re.M)
                    return m.group(1) if m else None
    except OSError:
        pass
    return None
