"""The alphabets of the code-page guess: per language, the characters that
are classes of their own in its costs (build_tables.py)."""

from collections import Counter

import model

# A mark that makes one in MARK_SHARE of all languages' training letters
# joins every alphabet.
MARK_SHARE = 200000


def common_marks(langs):
    """The marks (model.is_mark) that make at least one in MARK_SHARE of the
    letters of all languages' training text together. Units and signs (°C,
    km², 1º) are written alike in every language, but few of them in each:
    these join every alphabet."""
    marks, letters = Counter(), 0
    for _, train, _, _ in langs:
        for item in train:
            marks.update(c for c in item if model.is_mark(c))
            letters += sum(1 for c in item if model.is_letter(c))
    return sorted(c for c, n in marks.items() if n * MARK_SHARE >= letters)


def alphabet_of(train, marks):
    """The language's letters that make at least one in 20000 of its training
    letters, and the marks, sorted: the script's letters last."""
    chars = Counter()
    for item in train:
        chars.update(model.lower(c) for c in item if model.is_letter(c))
    letters = sum(chars.values())
    script = model.script_of(max(chars, key=lambda c: (chars[c], c)))
    common = [c for c, n in chars.items()
              if n * 20000 >= letters and model.script_of(c) in ("COMMON", script)]
    common.sort(key=lambda c: (-chars[c], c))
    common = common[:model.MAX_LETTERS - len(marks)] + marks
    return sorted(common, key=lambda c: (model.script_of(c) == script, c))
