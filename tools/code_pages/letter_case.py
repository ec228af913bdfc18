"""The case model of the code-page guess: how likely a letter is to be
upper or lower case after a boundary, a lower-case letter or an upper-case
one, per language. A page that is not the text's often decodes its letters
to letters of the other case ("ТЬ" for "Τε", "шF" for "°F")."""

import math
from collections import Counter

import model

AFTER_BOUNDARY, AFTER_LOWER, AFTER_UPPER = 0, 1, 2
# A case never seen after a state costs as much as one in 2^FLOOR_BITS.
FLOOR_BITS = 12


def is_cased(k):
    """Whether a class is a letter's, one that the case model weighs."""
    return model.FOREIGN <= k < model.FIRST_BOX


def state_of(c, k):
    """The state that character c of class k leaves, or None."""
    if k == model.BOUNDARY:
        return AFTER_BOUNDARY
    if is_cased(k):
        return AFTER_UPPER if c.isupper() else AFTER_LOWER
    return None


def case_costs(train, alphabet, pieces, known):
    """Six costs in half bits, 2 * state + (1 if the letter is upper case):
    -2 log2 of the share of that case among the letters after the state."""
    counts = Counter()
    for item in train:
        state = AFTER_BOUNDARY
        for c in item:
            k = model.class_of(c, alphabet, pieces, known)
            if state is not None and is_cased(k):
                counts[(state, c.isupper())] += 1
            state = state_of(c, k)
    out = []
    for state in (AFTER_BOUNDARY, AFTER_LOWER, AFTER_UPPER):
        n = counts[(state, False)] + counts[(state, True)]
        for upper in (False, True):
            p = max(counts[(state, upper)] / max(n, 1), 2.0**-FLOOR_BITS)
            out.append(round(-2 * math.log2(p)))
    return out
