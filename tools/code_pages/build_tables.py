#!/usr/bin/python3
"""Builds the tables of the library's code-page guess from the training half
of the CLDR texts (see cldr_text.py):

    /usr/bin/python3 tools/code_pages/build_tables.py [OUT_DIR]

writes into OUT_DIR (the repository's libkalvo/code_pages by default)
code_page_tables.h, code_page_tables.cc, code_page_costs_N.cc,
code_page_classes_N.cc and code_page_tables.cmake, which names the sources.
The same package version gives the same bytes.

For each language: its alphabet (the lower-case letters of the script of
its commonest letter, and the characters beyond ASCII that are no letters,
that make at least one in 20000 of its training letters, at most 47), and the cost of every pair
of adjacent classes, -2 log2 of the pair's share of all pairs (a pair seen
fewer than once in 2^19 costs as much as one in 2^19), in half bits, at most
63. The classes: 0 a boundary (any ASCII character but a letter, the start
and end of a text), 1 a symbol (any other character that
is no letter), 2 a letter outside the alphabet, then the alphabet's
letters. A letter that no language's alphabet has, or one of another
script, counts as a symbol. A pair with a
symbol, or one never seen with a character of the alphabet that is no
letter, costs at least 23 bits, one with an other letter at least 20; a
boundary after a boundary costs nothing (runs of them count as one). The
box-drawing pieces are classes of their own, the same in every
language (50 on). For each page a language serves (model.py), the class of
each byte above 127 in that page.
"""

import math
import os
import re
import sys
from collections import Counter

import cldr_text
import model

FLOOR_BITS = 19
# The least cost of a pair with a symbol or a letter outside the alphabet,
# which a page that is not the text's decodes far more often than the
# language writes them.
ODD_COST = 40
SYMBOL_COST = 46
OFFSET = 35  # a value v is stored as the character v + 35
PER_LINE = 96
MAX_LINES = 240


def alphabet_of(train):
    """The language's letters, and the other characters beyond ASCII that
    its texts use (as ², ° or the soft hyphen), sorted: the script's letter
    last."""
    chars = Counter()
    for item in train:
        chars.update(model.lower(c) for c in item
                     if model.is_letter(c) or (ord(c) > 127 and not model.is_box(c)
                                               and not model.is_block(c)))
    letters = sum(n for c, n in chars.items() if model.is_letter(c))
    script = model.script_of(max(chars, key=lambda c: (chars[c], c)))
    common = [c for c, n in chars.items()
              if n * 20000 >= letters and model.script_of(c) in ("COMMON", script)]
    common.sort(key=lambda c: (-chars[c], c))
    common = common[:model.MAX_LETTERS]
    return sorted(common, key=lambda c: (model.script_of(c) == script, c))


def costs_of(train, alphabet, pieces, known):
    classes = model.FIRST_LETTER + len(alphabet)
    pairs = Counter()
    for item in train:
        seq = [model.BOUNDARY]
        for c in item:
            k = model.class_of(c, alphabet, pieces, known)
            if k >= model.FIRST_BOX:
                k = model.SYMBOL
            if not (k == model.BOUNDARY and seq[-1] == model.BOUNDARY):
                seq.append(k)
        if seq[-1] != model.BOUNDARY:
            seq.append(model.BOUNDARY)
        pairs.update(zip(seq, seq[1:]))
    total = sum(pairs.values())
    marks = {model.FIRST_LETTER + i for i, c in enumerate(alphabet) if not model.is_letter(c)}
    out = []
    for a in range(classes):
        for b in range(classes):
            p = max(pairs[(a, b)] / total, 2.0**-FLOOR_BITS)
            cost = round(-2 * math.log2(p))
            if model.SYMBOL in (a, b) or (pairs[(a, b)] == 0 and (a in marks or b in marks)):
                cost = max(cost, SYMBOL_COST)
            elif model.FOREIGN in (a, b):
                cost = max(cost, ODD_COST)
            out.append(0 if a == b == model.BOUNDARY else min(63, cost))
    return out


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


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "libkalvo", "code_pages")
    version = cldr_text.package_version()
    if version is None:
        sys.exit("build_tables.py needs the Debian package " + cldr_text.PACKAGE)
    pieces = model.box_pieces()
    langs = model.languages()
    known = {c for _, train, _, _ in langs for c in alphabet_of(train) if model.is_letter(c)}
    page_index = {codec: i for i, (_, codec, _) in enumerate(model.PAGES)}
    header = ("// Generated by tools/code_pages/build_tables.py from %s %s: do not edit.\n"
              % (cldr_text.PACKAGE, version))

    # The costs and the pairs' classes, named arrays spread over files of at
    # most MAX_LINES lines each.
    blocks = {"costs": [], "classes": []}
    for lang, train, _, served in langs:
        alphabet = alphabet_of(train)
        lines = ["const char guess_costs_%s[] =" % lang] + literal(
            costs_of(train, alphabet, pieces, known))
        lines[-1] += ";"
        blocks["costs"].append(lines)
        for codec in served:
            chars = model.high_half(codec)
            lines = ["const char guess_classes_%s_%s[] =" % (codec, lang)] + literal(
                [model.class_of(c, alphabet, pieces, known) for c in chars])
            lines[-1] += ";"
            blocks["classes"].append(lines)
    for name in os.listdir(out_dir):
        if re.fullmatch(r"code_page_(costs|classes)_\d+\.cc", name):
            os.remove(os.path.join(out_dir, name))
    sources = ["code_page_tables.cc"]
    for kind, kind_blocks in blocks.items():
        files = [[]]
        for lines in kind_blocks:
            if len(files[-1]) + len(lines) + 10 > MAX_LINES:
                files.append([])
            files[-1].extend(lines + [""])
        for n, lines in enumerate(files):
            name = "code_page_%s_%d.cc" % (kind, n + 1)
            sources.append(name)
            with open(os.path.join(out_dir, name), "w") as f:
                f.write(header + '#include "code_page_tables.h"\n\n// clang-format off\n'
                        "namespace kalvo {\n\n" + "\n".join(lines) + "\n}  // namespace kalvo\n")
    with open(os.path.join(out_dir, "code_page_tables.cmake"), "w") as f:
        f.write(header.replace("//", "#") + "set(kalvo_code_page_sources\n" +
                "".join("  code_pages/%s\n" % n for n in sources) + ")\n")

    pair_count = sum(len(served) for *_, served in langs)
    with open(os.path.join(out_dir, "code_page_tables.h"), "w") as f:
        f.write(header + """// The tables of the code-page guess (code_page_guess.cc). A value of a
// string table is the character less 35; a class below 50 is a language's
// (0 boundary, 1 symbol, 2 other letter, 3 on its alphabet), from 50 on a
// box-drawing piece.
#ifndef KALVO_CODE_PAGE_TABLES_H_
#define KALVO_CODE_PAGE_TABLES_H_

#include <stdint.h>

namespace kalvo {

constexpr int kCodePages = %d;
constexpr int kGuessLanguages = %d;
constexpr int kGuessPairs = %d;
constexpr int kBoxPieces = %d;
constexpr int kTableOffset = %d;
constexpr int kFirstBox = %d;
constexpr int kSymbolClass = %d;
constexpr int kForeignClass = %d;

struct CodePage {
  const char *name;
  char family;            // 'd' DOS, 'w' Windows, 'k' KOI8
  const char16_t *chars;  // the characters of bytes 128 to 255
  uint32_t upper[4];      // bit b %% 32 of word b / 32: byte 128 + b is an upper-case letter
};

struct GuessLanguage {
  const char *code;
  int classes;        // 3 + the letters of the alphabet
  const char *ascii;  // the class of each byte below 128
  const char *costs;  // classes x classes, in half bits
};

struct GuessPair {
  int page;
  int language;
  const char *classes;  // the class of each byte above 127 in the page
};

extern const CodePage code_pages[kCodePages];
extern const GuessLanguage guess_languages[kGuessLanguages];
extern const GuessPair guess_pairs[kGuessPairs];
// Three for each box-drawing piece: its left and right line (' ' none, 's'
// single, 'd' double), then 'v' when it has a line up or down; "bbb" for the
// blocks and shades.
extern const char box_edges[3 * kBoxPieces + 1];

""" % (len(model.PAGES), len(langs), pair_count, len(pieces) + 1, OFFSET, model.FIRST_BOX,
       model.SYMBOL, model.FOREIGN))
        for lang, _, _, served in langs:
            f.write("extern const char guess_costs_%s[];\n" % lang)
            for codec in served:
                f.write("extern const char guess_classes_%s_%s[];\n" % (codec, lang))
        f.write("\n}  // namespace kalvo\n\n#endif  // KALVO_CODE_PAGE_TABLES_H_\n")

    lines = []
    lines.append("const CodePage code_pages[kCodePages] = {")
    for name, codec, family in model.PAGES:
        chars = model.high_half(codec)
        lines.append("    {\"%s\", '%s'," % (name, family))
        lines.append("     " + u16_literal(chars[:64]))
        lines.append("     " + u16_literal(chars[64:]) + ",")
        lines.append("     {" + upper_words(chars) + "}},")
    lines.append("};\n")
    lines.append("const GuessLanguage guess_languages[kGuessLanguages] = {")
    for lang, train, _, _ in langs:
        alphabet = alphabet_of(train)
        ascii_classes = [model.class_of(chr(b), alphabet, pieces, known) for b in range(128)]
        lines.append('    {"%s", %d,  // %s' % (lang, model.FIRST_LETTER + len(alphabet),
                                                "".join(alphabet)))
        lines.extend(literal(ascii_classes))
        lines[-1] += ","
        lines.append("     guess_costs_%s}," % lang)
    lines.append("};\n")
    lines.append("const GuessPair guess_pairs[kGuessPairs] = {")
    for lang_index, (lang, train, _, served) in enumerate(langs):
        for codec in sorted(served, key=lambda c: page_index[c]):
            lines.append("    {%d, %d, guess_classes_%s_%s}," % (page_index[codec], lang_index,
                                                               codec, lang))
    lines.append("};\n")
    edges = "".join("".join(model.box_edges(c)) for c in pieces + ["\u2588"])
    lines.append('const char box_edges[3 * kBoxPieces + 1] = "%s";' % edges)
    with open(os.path.join(out_dir, "code_page_tables.cc"), "w") as f:
        f.write(header + '#include "code_page_tables.h"\n\n// clang-format off\n'
                "namespace kalvo {\n\n" + "\n".join(lines) + "\n\n}  // namespace kalvo\n")


if __name__ == "__main__":
    main()
