#!/usr/bin/python3
"""Measures the library's code-page guess on a corpus of its own, made from
the held-out half of the CLDR texts (cldr_text.py), which the tables never
saw:

    /usr/bin/python3 tools/code_pages/accuracy.py GUESS_CORPUS [FILES]
    /usr/bin/python3 tools/code_pages/accuracy.py --sample

(--sample prints the first Spanish cp850 file of twelve values in the
program's input form, and nothing else.)

GUESS_CORPUS is the bench's guess_corpus program (bench/guess_corpus.cc),
which feeds each file's texts to kalvo_guess_add. For every page and every
language it serves (model.py), FILES files of twelve values (default 100)
and FILES files of one value, each value one to three words of a held-out
item, with at least one character beyond ASCII; for each DOS page with box
drawing, FILES frames (a top line, a line of text, a bottom line, single or
double); and FILES ASCII-only files of English text. The draw is seeded:
the same package gives the same corpus.

A file is right when decoding its bytes with the guessed page (CP437 when
the guess is unsure, as callers do) gives exactly the texts encoded. A file
counts in the "family" column when it was wrong with a Windows page for a
DOS one or the reverse (bytes that both pages decode alike, as cp857's and
cp1252's "ì", are no mistake). Prints a table per page and the goals; exits
1 when a goal is missed.
"""

import random
import subprocess
import sys

import model

DOS = {"cp437", "cp850", "cp865", "cp852", "cp857", "cp866", "cp737"}
WINDOWS = {"cp1252", "cp1250", "cp1251", "cp1253"}
CODEC = {name: codec for name, codec, _ in model.PAGES}
FRAMES = [("┌", "─", "┐", "│", "└", "┘"), ("╔", "═", "╗", "║", "╚", "╝"),
          ("╒", "═", "╕", "│", "╘", "╛"), ("╓", "─", "╖", "║", "╙", "╜")]


def values(rng, items, count, wide):
    """count values of one to three words of the items; wide: each with a
    character beyond ASCII."""
    out = []
    while len(out) < count:
        words = rng.choice(items).split(" ")
        n = rng.randint(1, min(3, len(words)))
        start = rng.randint(0, len(words) - n)
        v = " ".join(words[start:start + n])
        if v and (not wide or not v.isascii()):
            out.append(v)
    return out


def frame(rng, text, codec):
    for _ in range(8):
        tl, h, tr, v, bl, br = rng.choice(FRAMES)
        width = len(text) + 2
        lines = [tl + h * width + tr, v + " " + text + " " + v, bl + h * width + br]
        if all(model.encodes(x, codec) for x in lines):
            return lines
    return None


def corpus(count):
    """[(kind, codec, language, texts)]"""
    rng = random.Random(20270102)
    files = []
    langs = model.languages()
    for lang, _, test, served in langs:
        for codec in served:
            items = [t for t in test if model.encodes(t, codec)]
            if not any(not t.isascii() for t in items):
                continue
            wide_items = [t for t in items if not t.isascii()]
            for _ in range(count):
                texts = values(rng, items, 11, False) + values(rng, wide_items, 1, True)
                rng.shuffle(texts)
                files.append(("twelve", codec, lang, texts))
            for _ in range(count):
                files.append(("one", codec, lang, values(rng, wide_items, 1, True)))
    for _, codec, _ in model.PAGES:
        if codec not in DOS:
            continue
        pool = [t for lang, _, test, served in langs if codec in served for t in test]
        made = 0
        while made < count:
            lines = frame(rng, values(rng, pool, 1, False)[0], codec)
            if lines is None or not model.encodes(lines[1], codec):
                continue
            files.append(("frame", codec, "-", lines))
            made += 1
    english = [t for t in model.cldr_text.split("en")[1] if t.isascii()]
    for n in (12, 1):
        for _ in range(count):
            files.append(("ascii", "ascii", "en", values(rng, english, n, False)))
    return files


def main():
    if sys.argv[1] == "--sample":
        texts = next(t for kind, codec, lang, t in corpus(1)
                     if (kind, codec, lang) == ("twelve", "cp850", "es"))
        print("\t".join(t.encode("cp850").hex() for t in texts))
        return 0
    driver = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    files = corpus(count)
    lines = []
    for _, codec, _, texts in files:
        enc = "ascii" if codec == "ascii" else codec
        lines.append("\t".join(t.encode(enc).hex() for t in texts))
    run = subprocess.run([driver], input="\n".join(lines) + "\n", capture_output=True, text=True,
                         check=True)
    answers = run.stdout.splitlines()
    ns = int(answers[-1].split()[1])
    stats = {}
    for (kind, codec, lang, texts), answer in zip(files, answers):
        page, _, _, status = answer.split("\t")
        used = CODEC.get(page, "cp437")
        enc = "ascii" if codec == "ascii" else codec
        right = all(t.encode(enc).decode(used, errors="replace") == t for t in texts)
        key = (codec, "frame" if kind == "frame" else "ascii" if kind == "ascii" else "text")
        s = stats.setdefault(key, {"twelve": [0, 0], "one": [0, 0], "frame": [0, 0],
                                   "ascii": [0, 0], "unsure": 0, "family": 0, "files": 0})
        s[kind][0] += right
        s[kind][1] += 1
        s["files"] += 1
        s["unsure"] += status != "0"
        crossed = (codec in DOS and used in WINDOWS) or (codec in WINDOWS and used in DOS)
        s["family"] += crossed and not right

    def pct(pair):
        return "%6.2f%%" % (100.0 * pair[0] / pair[1]) if pair[1] else "      -"

    print("%-8s %-6s %6s %8s %8s %8s %8s" % ("page", "kind", "files", "12-value", "1-value",
                                             "unsure", "family"))
    total = {"one": [0, 0], "unsure": [0, 0], "dos": [0, 0], "win": [0, 0]}
    worst = 100.0
    for (codec, kind), s in sorted(stats.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        whole = s["twelve"] if kind == "text" else s[kind]
        print("%-8s %-6s %6d %8s %8s %8s %8s" % (codec, kind, s["files"], pct(whole),
                                                 pct(s["one"]), pct([s["unsure"], s["files"]]),
                                                 pct([s["family"], s["files"]])))
        if kind != "ascii":
            worst = min(worst, 100.0 * whole[0] / whole[1])
            total["one"][0] += s["one"][0]
            total["one"][1] += s["one"][1]
            total["unsure"][0] += s["unsure"]
            total["unsure"][1] += s["files"]
            side = "dos" if codec in DOS else "win" if codec in WINDOWS else None
            if side:
                total[side][0] += s["family"]
                total[side][1] += s["files"]
    ascii_unsure = sum(s["unsure"] for (c, _), s in stats.items() if c == "ascii")
    ascii_files = sum(s["files"] for (c, _), s in stats.items() if c == "ascii")
    goals = [
        ("whole files decoded exactly, worst page", worst, ">= 99%", worst >= 99.0),
        ("one-value files decoded exactly", 100.0 * total["one"][0] / total["one"][1], ">= 95%",
         total["one"][0] >= 0.95 * total["one"][1]),
        ("DOS-page files guessed as Windows", 100.0 * total["dos"][0] / total["dos"][1],
         "<= 0.5%", total["dos"][0] <= 0.005 * total["dos"][1]),
        ("Windows-page files guessed as DOS", 100.0 * total["win"][0] / total["win"][1],
         "<= 0.5%", total["win"][0] <= 0.005 * total["win"][1]),
        ("files too little evidence", 100.0 * total["unsure"][0] / total["unsure"][1], "<= 5%",
         total["unsure"][0] <= 0.05 * total["unsure"][1]),
        ("ASCII-only files too little evidence", 100.0 * ascii_unsure / ascii_files, "100%",
         ascii_unsure == ascii_files),
    ]
    print()
    print("%-42s %8s  %-8s %s" % ("goal", "measured", "needed", "met"))
    for name, value, need, met in goals:
        print("%-42s %7.2f%%  %-8s %s" % (name, value, need, "yes" if met else "NO"))
    print("guess: %d files, %.1f us per file" % (len(files), ns / 1000.0))
    return 0 if all(m for *_, m in goals) else 1


if __name__ == "__main__":
    sys.exit(main())
