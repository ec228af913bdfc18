"""How write() puts each variable through the library's writer: a variable
unchanged from its stored bytes as they are, an edited one rebuilt with the
fields that changed, one made by hand as the typed puts write it, laid out
with the width and decimals it reports."""

import datetime
import io

from . import _kalvo
from ._variables import _MAX_NAME, _stored

# The header fields that an edited variable takes afresh (README, File format).
_NAME_FIELD = slice(0, 11)
_TYPE_BYTE = 11
_WIDTH, _DECIMALS = 16, 17
_BLANK_DATE = 1.0e100


def _encoded(text, encoding, errors, argument):
    try:
        return text.encode(encoding, errors)
    except UnicodeEncodeError as e:
        raise ValueError(f"{argument}: {text!r} cannot be written in {encoding}: {e.reason} "
                         f"({text[e.start:e.end]!r})") from None


def _put_typed(writer, v, name, encoding, errors):
    if v.type == "C":
        writer.put_text(name, _encoded(v.value, encoding, errors, "value"))
    elif v.type == "N":
        writer.put_number(name, v.value, v.width, v.decimals)
    elif v.type == "L":
        writer.put_logical(name, v.value)
    else:
        day = v.value
        if day is None:
            day = _BLANK_DATE
        elif isinstance(day, datetime.date):
            day = _kalvo.day_number(day.year, day.month, day.day)
        writer.put_date(name, day)


def _typed_layout(v):
    """Whether a typed put writes v's width and decimals as they are."""
    if v.type == "C":
        return v.decimals * 256 + v.width + 1 == len(v.value) + 1
    return v.type == "N" or (v.width, v.decimals) == (1, 0)


def _fresh(v, name, encoding, errors):
    """The header and value bytes that the typed put writes for v, laid out
    with v's width and decimals: a C value NUL-padded to its stored length."""
    buf = io.BytesIO()
    writer = _kalvo.Writer._to_file(buf, None)
    _put_typed(writer, v, name, encoding, errors)
    writer.commit()
    data = buf.getvalue()
    header, raw = bytearray(data[:32]), data[32:]
    if v.type == "C":
        length = v.decimals * 256 + v.width + 1
        raw = raw[:-1].ljust(length, b"\0")
        header[_WIDTH], header[_DECIMALS] = length & 0xFF, length >> 8
    else:
        header[_WIDTH], header[_DECIMALS] = v.width, v.decimals
    return header, raw


def _rebuilt(v, name, encoding, errors):
    """The header and value of an edited variable: the value bytes afresh,
    the stored header bytes kept except for the fields that changed."""
    header = bytearray(v.header)
    stored = _stored(v.header, v.raw, encoding)
    if v.type not in ("C", "N", "D", "L"):
        fresh, raw = bytearray(32), v.raw
        fresh[:len(name)] = name
    else:
        fresh, raw = _fresh(v, name, encoding, errors)
        header[_WIDTH], header[_DECIMALS] = fresh[_WIDTH], fresh[_DECIMALS]
    if stored.name != v.name:
        header[_NAME_FIELD] = fresh[_NAME_FIELD]
    if stored.type != v.type:
        header[_TYPE_BYTE] = fresh[_TYPE_BYTE]
    return bytes(header), raw


def _put(writer, v, encoding, errors):
    if v._as_read or v.header is not None and _stored(v.header, v.raw, encoding) == v:
        writer.put_raw(v.header, v.raw)
        return
    name = _encoded(v.name, encoding, errors, "name")
    if v.header is not None:
        writer.put_raw(*_rebuilt(v, name, encoding, errors))
        return
    if len(name) > _MAX_NAME:
        raise ValueError(f"name: {v.name!r} is {len(name)} bytes in {encoding}; at most "
                         f"{_MAX_NAME}")
    if _typed_layout(v):
        _put_typed(writer, v, name, encoding, errors)
    else:
        writer.put_raw(*map(bytes, _fresh(v, name, encoding, errors)))


def _items(variables):
    if isinstance(variables, dict):
        for name, value in variables.items():
            yield f"variables[{name!r}]", lambda n=name, v=value: _kalvo.Variable(n, v)
        return
    if isinstance(variables, (str, bytes)) or not hasattr(variables, "__iter__"):
        raise TypeError(f"variables: expected an iterable of kalvo.Variable or (name, value) "
                        f"pairs, a dict or a pandas.DataFrame, not {type(variables).__name__}")
    for i, item in enumerate(variables):
        if isinstance(item, _kalvo.Variable):
            yield f"variables[{i}]", lambda v=item: v
        elif isinstance(item, tuple) and len(item) == 2:
            yield f"variables[{i}]", lambda p=item: _kalvo.Variable(*p)
        else:
            raise TypeError(f"variables[{i}]: expected a kalvo.Variable or a (name, value) "
                            f"pair, not {type(item).__name__}")


def _write_variables(writer, variables, encoding, errors):
    for label, make in _items(variables):
        try:
            _put(writer, make(), encoding, errors)
        except (TypeError, ValueError) as e:
            raise (TypeError if isinstance(e, TypeError) else ValueError)(f"{label}: {e}") from None
