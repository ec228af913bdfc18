"""What kalvo.Variable() checks and infers, and Variable.replace(): the
value a variable holds, and the width and decimals it is written with."""

import datetime
import io
import numbers
import sys

from . import _kalvo
from ._codec import _codec

_MAX_NAME = 10  # what the writer's typed puts take; a stored name may have 11
_FIRST_DAY = datetime.date(1600, 3, 1)  # before it, every reader gives a day number
_RANGE = "1600-03-01 to 9999-12-31"


def _stored(header, raw, encoding="latin-1", errors="replace"):
    """The variable that reading header and raw gives, or ValueError."""
    table, decode = _codec(encoding, errors)
    reader = _kalvo.Reader._from_file(io.BytesIO(header + raw), None, table, decode)
    found = list(reader)
    if len(found) != 1 or found[0].raw != raw or reader.tail:
        raise ValueError("raw: the value bytes are not what the header asks for")
    return found[0]


def _numpy_scalar(value, name):
    numpy = sys.modules.get("numpy")
    return numpy is not None and isinstance(value, getattr(numpy, name))


def _logical(value):
    return isinstance(value, bool) or _numpy_scalar(value, "bool_")


def _date(value):
    """A date (datetime.date, a datetime, pandas.Timestamp, numpy.datetime64)
    as a datetime.date, the blank date (NaT) as None; else value itself."""
    if _numpy_scalar(value, "datetime64"):
        day = value.astype("datetime64[D]").item()
        if day is not None and not isinstance(day, datetime.date):
            raise ValueError(f"value: {value} is outside the dates a file holds, {_RANGE}")
        return day
    if isinstance(value, datetime.date):
        if value != value:  # pandas.NaT, a datetime that is no date: the blank date
            return None
        return value.date() if isinstance(value, datetime.datetime) else value
    return value


def _infer(value):
    if _logical(value):
        return "L"
    if isinstance(value, numbers.Real):
        return "N"
    if isinstance(value, str):
        return "C"
    if isinstance(value, datetime.date) or _numpy_scalar(value, "datetime64"):
        return "D"
    if value is None:
        raise TypeError("value: None has no type; give type= (type='D' is the blank date)")
    raise TypeError(f"value: expected str, float, int, bool or datetime.date, not "
                    f"{type(value).__name__}")


def _checked_value(type_, value, cut):
    """The value as a Variable holds it, or TypeError naming it."""
    if value is None and (cut or type_ not in ("C", "N", "L")):
        return None
    wrong = TypeError(f"value: a {type_} variable takes {_TAKES.get(type_, 'None')}, not "
                      f"{type(value).__name__}")
    if type_ == "C":
        if not isinstance(value, str):
            raise wrong
        return str(value)
    if type_ == "N":
        if _logical(value) or not isinstance(value, numbers.Real):
            raise wrong
        return float(value)
    if type_ == "L":
        if not _logical(value):
            raise wrong
        return bool(value)
    if type_ == "D":
        day = _date(value)
        if isinstance(day, datetime.date):
            if day < _FIRST_DAY:
                raise ValueError(f"value: {day} is outside the dates a file holds, {_RANGE}; "
                                 f"give an earlier day as its day number (a float)")
            return day
        if day is None:
            return None
        if isinstance(value, numbers.Real) and not _logical(value):
            return float(value)
        raise wrong
    raise wrong


_TAKES = {"C": "str", "N": "float or int", "L": "bool",
          "D": "datetime.date, None (blank) or a day number"}


def _text_fields(length):
    """The width and decimals of a C value of length stored bytes."""
    return (length & 0xFF) - 1, length >> 8


def _defaults(type_, value):
    """The width and decimals that the writer stores, as the listing shows them."""
    if type_ == "C":
        return _text_fields(len(value) + 1 if value is not None else 1)
    if type_ == "N":
        return (10, 0) if isinstance(value, numbers.Integral) else (10, 2)
    if type_ in ("D", "L"):
        return 1, 0
    return 0, 0


def _byte_field(value, argument):
    if _logical(value) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{argument}: expected int, not {type(value).__name__}")
    if not -1 <= value <= 255:
        raise ValueError(f"{argument}: {value} is not from 0 to 255")
    return int(value)


def _grown(width, decimals, text):
    """A C value's width and decimals: as given while the text fits in its
    stored length (a text as long as it needs no NUL), else as long as the
    text and its NUL."""
    length = decimals * 256 + width + 1
    return _text_fields(len(text) + 1) if length < len(text) else (width, decimals)


def _type_letter(type_, stored):
    if not isinstance(type_, str):
        raise TypeError(f"type: expected a one-letter str, not {type(type_).__name__}")
    if type_ == "" and stored is not None:
        return 0  # a NUL type byte
    if len(type_) != 1 or not 0 < ord(type_) < 0x80:
        raise ValueError(f"type: {type_!r} is not one ASCII letter")
    if stored is None and type_ not in ("C", "N", "D", "L"):
        raise ValueError(f"type: a {type_!r} variable has no value to write; give its header "
                         f"and raw bytes")
    return ord(type_)


def _stored_bytes(header, raw):
    for argument, given in (("header", header), ("raw", raw)):
        if not isinstance(given, (bytes, bytearray)):
            raise TypeError(f"{argument}: expected bytes, not {type(given).__name__}")
    header, raw = bytes(header), bytes(raw)
    if len(header) != 32:
        raise ValueError(f"header: {len(header)} bytes, not 32")
    return header, raw, _stored(header, raw)


def _variable_fields(name, value, type_, width, decimals, header, raw):
    """Checks the arguments of Variable(); returns its fields."""
    if not isinstance(name, str):
        raise TypeError(f"name: expected str, not {type(name).__name__}")
    if not name or "\0" in name:
        raise ValueError(f"name: {name!r} is empty or holds a NUL")
    stored = None
    if header is not None or raw is not None:
        header, raw, stored = _stored_bytes(header, raw)
    if len(name) > (11 if stored else _MAX_NAME):
        raise ValueError(f"name: {name!r} is longer than {_MAX_NAME} characters")
    if stored is not None and stored.cut and value is None and type_ in (None, stored.type):
        value = stored.value  # the stored value (a cut text's too)
    if type_ is None:
        type_ = stored.type if stored and value is None else _infer(value)
    letter = _type_letter(type_, stored)
    type_ = chr(letter) if letter else ""
    same_stored = stored is not None and stored.type == type_
    cut = bool(same_stored and stored.cut and _checked_value(type_, value, True) == stored.value)
    given, value = value, _checked_value(type_, value, cut)
    default = (stored.width, stored.decimals) if same_stored else _defaults(type_, given)
    width = default[0] if width is None else _byte_field(width, "width")
    decimals = default[1] if decimals is None else _byte_field(decimals, "decimals")
    if type_ == "C" and not cut:
        width, decimals = _grown(max(width, -1), decimals, value)
    return name, letter, width, decimals, value, cut, header, raw


def _replace(self, **changes):
    """A copy with the given fields changed (name, value, type, width,
    decimals); it keeps the stored header and raw bytes, and write() writes
    the fields that changed: a text edited shorter keeps its width, one that
    outgrows it grows it, an edited width or decimals is written."""
    unknown = set(changes) - {"name", "value", "type", "width", "decimals"}
    if unknown:
        raise TypeError(f"replace() got unexpected fields: {', '.join(sorted(unknown))}")
    fields = {"name": self.name, "value": self.value, "type": self.type,
              "header": self.header, "raw": self.raw}
    if changes.get("type", self.type) == self.type:
        fields.update(width=self.width, decimals=self.decimals)
    fields.update(changes)
    return _kalvo.Variable(fields.pop("name"), fields.pop("value"), **fields)
