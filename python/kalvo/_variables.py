"""What kalvo.Variable() checks and infers, Variable.replace(), and how
write() puts each variable through the library's writer."""

import datetime
import io
import numbers

from . import _kalvo
from . import _BLANK_DATE, _NAME_FIELD, _TYPE_BYTE, _WIDTH_DECIMALS, _codec

_MAX_NAME = 10  # what the writer's typed puts take; a stored name may have 11


def _stored(header, raw, encoding="latin-1", errors="replace"):
    """The variable that reading header and raw gives, or ValueError."""
    table, decode = _codec(encoding, errors)
    reader = _kalvo.Reader._from_file(io.BytesIO(header + raw), None, table, decode)
    found = list(reader)
    if len(found) != 1 or found[0].raw != raw or reader.tail:
        raise ValueError("raw: the value bytes are not what the header asks for")
    return found[0]


def _infer(value):
    if isinstance(value, bool):
        return "L"
    if isinstance(value, numbers.Real):
        return "N"
    if isinstance(value, str):
        return "C"
    if isinstance(value, datetime.date):
        return "D"
    if value is None:
        raise TypeError("value: None has no type; give type= (type='D' is the blank date)")
    raise TypeError(f"value: expected str, float, int, bool or datetime.date, not "
                    f"{type(value).__name__}")


def _checked_value(type_, value, cut):
    """The value as a Variable holds it, or TypeError naming it."""
    if value is None and (cut or type_ not in "CNL"):
        return None
    wrong = TypeError(f"value: a {type_} variable takes {_TAKES.get(type_, 'None')}, not "
                      f"{type(value).__name__}")
    if type_ == "C":
        if not isinstance(value, str):
            raise wrong
        return value
    if type_ == "N":
        if isinstance(value, bool) or not isinstance(value, numbers.Real):
            raise wrong
        return float(value)
    if type_ == "L":
        if not isinstance(value, bool):
            raise wrong
        return value
    if type_ == "D":
        if isinstance(value, datetime.datetime):
            return value.date()
        if isinstance(value, datetime.date):
            return value
        if isinstance(value, numbers.Real) and not isinstance(value, bool):
            return float(value)
        raise wrong
    raise wrong


_TAKES = {"C": "str", "N": "float or int", "L": "bool",
          "D": "datetime.date, None (blank) or a day number"}


def _defaults(type_, value):
    """The width and decimals that the writer stores, as the listing shows them."""
    if type_ == "C":
        stored = len(value) + 1 if value is not None else 1
        return (stored & 0xFF) - 1, stored >> 8
    if type_ == "N":
        return (10, 0) if isinstance(value, numbers.Integral) else (10, 2)
    if type_ in "DL":
        return 1, 0
    return 0, 0


def _byte_field(value, argument):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{argument}: expected int, not {type(value).__name__}")
    if not -1 <= value <= 255:
        raise ValueError(f"{argument}: {value} is not from 0 to 255")
    return int(value)


def _variable_fields(name, value, type_, width, decimals, header, raw):
    """Checks the arguments of Variable(); returns its fields."""
    if not isinstance(name, str):
        raise TypeError(f"name: expected str, not {type(name).__name__}")
    if not name or "\0" in name:
        raise ValueError(f"name: {name!r} is empty or holds a NUL")
    stored = None
    if header is not None or raw is not None:
        for argument, given in (("header", header), ("raw", raw)):
            if not isinstance(given, (bytes, bytearray)):
                raise TypeError(f"{argument}: expected bytes, not {type(given).__name__}")
        header, raw = bytes(header), bytes(raw)
        if len(header) != 32:
            raise ValueError(f"header: {len(header)} bytes, not 32")
        stored = _stored(header, raw)
    if len(name) > (11 if stored else _MAX_NAME):
        raise ValueError(f"name: {name!r} is longer than {_MAX_NAME} characters")
    if type_ is None:
        type_ = stored.type if stored and value is None else _infer(value)
    if not isinstance(type_, str):
        raise TypeError(f"type: expected a one-letter str, not {type(type_).__name__}")
    if len(type_) != 1 or not 0 < ord(type_) < 0x80:
        raise ValueError(f"type: {type_!r} is not one ASCII letter")
    if stored is None and type_ not in "CNDL":
        raise ValueError(f"type: a {type_!r} variable has no value to write; give its header "
                         f"and raw bytes")
    cut = bool(stored and stored.cut and value is None and stored.type == type_)
    given, value = value, _checked_value(type_, value, cut)
    keep = stored and stored.type == type_ and (type_ != "C" or stored.value == value)
    default = (stored.width, stored.decimals) if keep else _defaults(type_, given)
    width = default[0] if width is None else _byte_field(width, "width")
    decimals = default[1] if decimals is None else _byte_field(decimals, "decimals")
    return name, ord(type_), width, decimals, value, cut, header, raw


def _replace(self, **changes):
    """A copy with the given fields changed (name, value, type, width,
    decimals); it keeps the stored header and raw bytes, and write() rebuilds
    the value bytes from the new value."""
    unknown = set(changes) - {"name", "value", "type", "width", "decimals"}
    if unknown:
        raise TypeError(f"replace() got unexpected fields: {', '.join(sorted(unknown))}")
    same = "type" not in changes and "value" not in changes
    if self.type == "C" and changes.get("value", self.value) == self.value:
        same = same or changes.get("type", "C") == "C"
    fields = {"name": self.name, "value": self.value, "type": self.type,
              "header": self.header, "raw": self.raw}
    if same:
        fields.update(width=self.width, decimals=self.decimals)
    fields.update(changes)
    return _kalvo.Variable(fields.pop("name"), fields.pop("value"), **fields)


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
            if day == 0:
                raise ValueError(f"value: {v.value} is before 1600-01-01")
        writer.put_date(name, day)


def _rebuilt(v, name, encoding, errors):
    """The header and value of an edited variable: the value bytes afresh,
    the stored header bytes kept except for the fields that changed."""
    header = bytearray(v.header)
    stored = _stored(v.header, v.raw, encoding)
    if v.type not in "CNDL":
        fresh_header, raw = bytearray(32), v.raw
        fresh_header[:len(name)] = name
    else:
        buf = io.BytesIO()
        writer = _kalvo.Writer._to_file(buf, None)
        _put_typed(writer, v, name, encoding, errors)
        writer.commit()
        fresh = _stored(buf.getvalue()[:32], buf.getvalue()[32:])
        fresh_header, raw = fresh.header, fresh.raw
    if stored.name != v.name:
        header[_NAME_FIELD] = fresh_header[_NAME_FIELD]
    if stored.type != v.type:
        header[_TYPE_BYTE] = fresh_header[_TYPE_BYTE]
    if stored.type != v.type or v.type in "CN":
        header[_WIDTH_DECIMALS] = fresh_header[_WIDTH_DECIMALS]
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
    _put_typed(writer, v, name, encoding, errors)


def _items(variables):
    if isinstance(variables, dict):
        for name, value in variables.items():
            yield f"variables[{name!r}]", lambda n=name, v=value: _kalvo.Variable(n, v)
        return
    if isinstance(variables, (str, bytes)) or not hasattr(variables, "__iter__"):
        raise TypeError(f"variables: expected an iterable of kalvo.Variable or (name, value) "
                        f"pairs, or a dict, not {type(variables).__name__}")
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
