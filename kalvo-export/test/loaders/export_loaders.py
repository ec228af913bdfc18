#!/usr/bin/env python3
"""Loads kalvo-export's output into the real parsers and databases it is
meant for, and checks every value against what the fixture files store.

    export_loaders.py --binary PATH [--launcher PATH] [--windows]
                      [--reference PATH] CHECK

CHECK is one of:
  json      the JSON document, parsed strictly by Python's json
  jsonl     JSON Lines, each line parsed by Python's json
  csv       CSV through Python's csv module and sqlite3's .import --csv
  sqlite    the SQL loaded into an sqlite3 database and queried back
  postgres  the SQL (twice, and under another table name), the SQL of
            --sql-dialect=postgresql (by psql <FILE, then psql -f FILE) and
            the CSV loaded into a throwaway PostgreSQL cluster and queried
            back
  bytes     every run in every format and SQL dialect written with
            --output (over an existing file) gives the bytes that standard
            output gets, and with --reference the bytes that the reference
            binary gives

--launcher runs the binary through another program (such as wine for the
Windows build). --windows says the binary is the Windows build: CSV rows
end in CR LF (data bytes inside values left as they are), file names hold
no quotation mark, and against --reference (the POSIX build) CSV is
compared with its rows' line ends made LF; JSON, JSON Lines and SQL must
be the same bytes.

Exit status: 0 passed, 1 failed, 77 skipped because a tool the check needs
is missing. With KALVO_REQUIRE_LOADERS=1 (as CI sets it) a missing tool is
a failure instead.
"""

import argparse
import csv
import glob
import io
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

import memfiles
from loader_support import log_tail, missing_status, server_user


CSV_HEADER = ["file", "name", "type", "width", "decimals", "value", "text", "julian", "cut"]

# The table kalvo-export creates: column, declared type in SQLite, type in
# PostgreSQL's information_schema, and whether it is NOT NULL.
SQL_COLUMNS = [
    ("file", "TEXT", "text", True),
    ("position", "INTEGER", "integer", True),
    ("name", "TEXT", "text", True),
    ("type", "TEXT", "text", True),
    ("width", "INTEGER", "integer", True),
    ("decimals", "INTEGER", "integer", True),
    ("character_value", "TEXT", "text", False),
    ("numeric_value", "DOUBLE PRECISION", "double precision", False),
    ("date_value", "DATE", "date", False),
    ("logical_value", "BOOLEAN", "boolean", False),
    ("text", "TEXT", "text", False),
    ("julian", "DOUBLE PRECISION", "double precision", False),
    ("cut", "BOOLEAN", "boolean", True),
]

NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?\Z")


class Failures:
    """Collects what went wrong; prints the first few of each check."""

    def __init__(self):
        self.items = []

    def add(self, where, what):
        self.items.append("%s: %s" % (where, what))

    def report(self, limit=40):
        for line in self.items[:limit]:
            print("FAIL " + line)
        if len(self.items) > limit:
            print("... and %d more failures" % (len(self.items) - limit))


def bits(x):
    return struct.pack("<d", x).hex()


def shortest_length(x):
    """The length of the shortest text that reads back as x, as std::to_chars
    picks it: the shortest digits in exponent form (d.ddde+XX), or in fixed
    form (where a whole number shows all its digits, exactly), whichever is
    shorter."""
    sign = "-" if math.copysign(1.0, x) < 0 else ""
    r = repr(abs(x))
    mantissa, _, exp = r.partition("e")
    whole, _, frac = mantissa.partition(".")
    digits = (whole + frac).lstrip("0") or "0"
    point = len(whole.lstrip("0")) - 1 if whole.strip("0") else -(len(frac) - len(frac.lstrip(
        "0"))) - 1
    point += int(exp or 0)
    digits = digits.rstrip("0") or "0"
    scientific = len(digits) + (1 if len(digits) > 1 else 0) + 2 + max(2, len(str(abs(point))))
    if x == int(x):
        fixed = len(str(int(abs(x))))
    elif point < 0:
        fixed = 2 + (-point - 1) + len(digits)
    else:
        fixed = max(len(digits), point + 1) + 1
    return len(sign) + min(scientific, fixed)


def check_number(fail, where, text, expected, zero_sign=True, shortest=True):
    """A number's text reads back as exactly the stored double and, when it
    is kalvo-export's own text (shortest), is as short as the shortest text
    that does."""
    if not isinstance(text, str) or not NUMBER.match(text):
        fail.add(where, "expected the number %r, got %r" % (expected, text))
        return
    got = float(text)
    if not zero_sign and got == 0.0 and expected == 0.0:
        return
    if bits(got) != bits(expected):
        fail.add(where, "%r reads back as %s, stored %s (%r)" %
                 (text, bits(got), bits(expected), expected))
    elif shortest and bits(expected) == bits(-0.0):
        # "-0", the shortest, is the integer 0 to many JSON parsers.
        if text != "-0.0":
            fail.add(where, "negative zero as %r, expected '-0.0'" % text)
    elif shortest and len(text) > shortest_length(expected):
        fail.add(where, "%r is longer than the shortest text, of %d characters" %
                 (text, shortest_length(expected)))


# ---------------------------------------------------------------------------
# Running kalvo-export.

class Exporter:
    def __init__(self, binary, launcher, windows, reference):
        self.binary = binary
        self.launcher = launcher
        self.windows = windows
        self.reference = reference

    def run(self, args, cwd, stdin=b"", reference=False):
        if reference:
            argv = [self.reference] + args
        else:
            argv = ([self.launcher] if self.launcher else []) + [self.binary] + args
        p = subprocess.run(argv, cwd=cwd, input=stdin, capture_output=True, timeout=240)
        return p.returncode, p.stdout, p.stderr


def structure_to_lf(fail, where, data, quote, crlf):
    """The output with the line ends of its structure made LF. Quoted
    stretches (quote doubled inside, as CSV and SQL strings have it) are
    data and pass as they are; outside them every line end must be CR LF
    when crlf is set and a bare LF otherwise."""
    out = bytearray()
    inside = False
    i = 0
    n = len(data)
    while i < n:
        c = data[i]
        if quote is not None and c == quote:
            inside = not inside
        elif not inside and c == 0x0D:
            if crlf and i + 1 < n and data[i + 1] == 0x0A:
                out.append(0x0A)
                i += 2
                continue
            fail.add(where, "CR outside a value at byte %d" % i)
            return None
        elif not inside and c == 0x0A and crlf:
            fail.add(where, "LF without CR at byte %d" % i)
            return None
        out.append(c)
        i += 1
    if inside:
        fail.add(where, "the output ends inside a quoted value")
        return None
    return bytes(out)


def output_text(fail, where, out, quote, crlf):
    """The output as text with LF line ends, or None when its line ends or
    its UTF-8 are wrong."""
    data = structure_to_lf(fail, where, out, quote, crlf)
    if data is None:
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        fail.add(where, "not UTF-8: %s" % e)
        return None


# ---------------------------------------------------------------------------
# The runs every check makes, and what each must give.

class Run:
    """One run of kalvo-export: its arguments, the files it names in order,
    the status and the standard error it must end with."""

    def __init__(self, label, args, files, stdin=b"", status=0, error_names=()):
        self.label = label
        self.args = args
        self.files = files
        self.stdin = stdin
        self.status = status
        self.error_names = error_names


def standard_runs(windows):
    main = memfiles.main_files(windows)
    runs = [Run("main", [f.word for f in main], main)]
    for page in memfiles.PYTHON_CODEC:
        f = memfiles.code_page_file(page)
        runs.append(Run(page, ["--encoding=" + page, f.word], [f]))
    by_name = {f.disk_name: f for f in main}
    eof, cutc = by_name["EOF.MEM"], by_name["CUTC.MEM"]
    missing = memfiles.MemFile(None, "missing", "MISSING.MEM", [])
    runs.append(Run("missing-file", [eof.word, missing.word, cutc.word], [eof, cutc], status=1,
                    error_names=[missing.word]))
    kinds = by_name["KINDS.MEM"]
    stdin_file = memfiles.MemFile(None, "-", "-", kinds.variables)
    stdin_file.data = kinds.data
    runs.append(Run("stdin", ["-"], [stdin_file], stdin=kinds.data))
    return runs


def write_fixtures(folder, runs):
    for run in runs:
        for f in run.files:
            if f.disk_name:
                with open(os.path.join(folder, f.disk_name), "wb") as out:
                    out.write(f.data)


WARNING = "kalvo-export: warning: "


def expected_warnings(run):
    """The one warning for each file of the run that holds a type letter
    other than C, N, D or L: its first such variable."""
    lines = []
    for f in run.files:
        offset = 0
        for i, var in enumerate(f.variables):
            letter = var.raw[11] & 0x7F
            if chr(letter) not in "CNDL":
                shown = "'%c'" % letter if 0x20 < letter < 0x7F else "0x%02X" % letter
                lines.append("%s%s: variable %d at byte %d has the type letter %s; what follows "
                             "may not be variables" % (WARNING, f.title, i + 1, offset, shown))
                break
            offset += len(var.raw)
    return lines


def run_format(fail, exporter, folder, run, fmt, extra=()):
    """Runs kalvo-export for run in format fmt; returns its standard output,
    or None when the status or standard error is wrong."""
    where = "%s/%s" % (fmt, run.label)
    args = ["--format=" + fmt] + list(extra) + run.args
    status, out, err = exporter.run(args, folder, run.stdin)
    if exporter.launcher and status != run.status and not err:
        # kalvo-export never fails without a line on standard error; under
        # wine on a loaded machine the launch itself has, rarely, come back
        # with status 1 and nothing else. Such a run is tried once more.
        print("NOTE %s: status %d and no standard error through the launcher; tried again" %
              (where, status))
        status, out, err = exporter.run(args, folder, run.stdin)
    lines = err.decode("utf-8", "replace").splitlines()
    warnings = [line for line in lines if line.startswith(WARNING)]
    lines = [line for line in lines if not line.startswith(WARNING)]
    wanted = ["kalvo-export: %s: " % n for n in run.error_names]
    if warnings != expected_warnings(run):
        fail.add(where, "kalvo-export %s: warnings %r, expected %r" %
                 (" ".join(args), warnings, expected_warnings(run)))
        return None
    if status != run.status or len(lines) != len(wanted) or not all(
            line.startswith(w) for line, w in zip(lines, wanted)):
        fail.add(where, "kalvo-export %s: status %d (expected %d), standard error %r" %
                 (" ".join(args), status, run.status, err[:400]))
        return None
    return out


# ---------------------------------------------------------------------------
# JSON and JSON Lines.

class Num:
    """A JSON number, kept as its text."""

    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return "Num(%s)" % self.text


def reject_constant(name):
    raise ValueError("%s is not JSON" % name)


def pairs_in_order(pairs):
    keys = [k for k, _ in pairs]
    if len(set(keys)) != len(keys):
        raise ValueError("duplicate key in %r" % keys)
    return dict(pairs)


def parse_json(text):
    return json.loads(text, parse_constant=reject_constant, parse_float=Num, parse_int=Num,
                      object_pairs_hook=pairs_in_order)


def expected_keys(var):
    keys = ["name", "type", "width", "decimals", "value"]
    if var.text is not None:
        keys.append("text")
    if var.julian is not None:
        keys.append("julian")
    if var.cut:
        keys.append("cut")
    return keys


def check_json_string(fail, where, got, expected):
    if not isinstance(got, str) or got != expected:
        fail.add(where, "expected %r, got %r" % (expected, got))
        return
    try:
        got.encode("utf-8")
    except UnicodeEncodeError:
        fail.add(where, "holds a lone surrogate: %r" % got)


def check_json_integer(fail, where, got, expected):
    if not isinstance(got, Num) or got.text != str(expected):
        fail.add(where, "expected the integer %d, got %r" % (expected, got))


def check_json_record(fail, where, obj, var, title=None):
    if not isinstance(obj, dict):
        fail.add(where, "expected an object, got %r" % (obj,))
        return
    keys = (["file"] if title is not None else []) + expected_keys(var)
    if list(obj) != keys:
        fail.add(where, "keys %r, expected %r" % (list(obj), keys))
        return
    if title is not None:
        check_json_string(fail, where + " file", obj["file"], title)
    check_json_string(fail, where + " name", obj["name"], var.name)
    check_json_string(fail, where + " type", obj["type"], var.type)
    check_json_integer(fail, where + " width", obj["width"], var.width)
    check_json_integer(fail, where + " decimals", obj["decimals"], var.decimals)
    value = obj["value"]
    expected = var.value
    if expected is None or isinstance(expected, bool):
        if value is not expected:
            fail.add(where + " value", "expected %r, got %r" % (expected, value))
    elif isinstance(expected, float):
        check_number(fail, where + " value", value.text if isinstance(value, Num) else value,
                     expected)
    else:
        check_json_string(fail, where + " value", value, expected)
    if var.text is not None:
        check_json_string(fail, where + " text", obj["text"], var.text)
    if var.julian is not None:
        julian = obj["julian"]
        check_number(fail, where + " julian", julian.text if isinstance(julian, Num) else julian,
                     var.julian)
    if var.cut and obj["cut"] is not True:
        fail.add(where + " cut", "expected true, got %r" % (obj["cut"],))


def var_where(fmt, run, f, i, var):
    return "%s/%s %s #%d %r" % (fmt, run.label, f.title, i + 1, var.name)


def check_json(fail, exporter, folder, runs):
    for run in runs:
        out = run_format(fail, exporter, folder, run, "json")
        if out is None:
            continue
        where = "json/" + run.label
        text = output_text(fail, where, out, None, False)
        if text is None:
            continue
        try:
            doc = parse_json(text)
        except ValueError as e:
            fail.add(where, "not valid JSON: %s" % e)
            continue
        if not isinstance(doc, list) or len(doc) != len(run.files):
            fail.add(where, "expected an array of %d files, got %r" % (len(run.files), text[:200]))
            continue
        for f, entry in zip(run.files, doc):
            if not isinstance(entry, dict) or list(entry) != ["file", "variables"]:
                fail.add(where, "expected {file, variables}, got %r" % (entry,))
                continue
            check_json_string(fail, where + " file", entry["file"], f.title)
            got = entry["variables"]
            if not isinstance(got, list) or len(got) != len(f.variables):
                fail.add(where + " " + f.title, "expected %d variables, got %r" %
                         (len(f.variables), len(got) if isinstance(got, list) else got))
                continue
            for i, (obj, var) in enumerate(zip(got, f.variables)):
                check_json_record(fail, var_where("json", run, f, i, var), obj, var)
        # One variable per line, as the document is streamed.
        lines = text.split("\n")
        records = sum(len(f.variables) for f in run.files)
        if len(lines) != 3 + len(run.files) * 2 + records:
            fail.add(where, "%d lines for %d files of %d variables" %
                     (len(lines) - 1, len(run.files), records))


def check_jsonl(fail, exporter, folder, runs):
    for run in runs:
        out = run_format(fail, exporter, folder, run, "jsonl")
        if out is None:
            continue
        where = "jsonl/" + run.label
        text = output_text(fail, where, out, None, False)
        if text is None:
            continue
        expected = [(f, i, v) for f in run.files for i, v in enumerate(f.variables)]
        if text and not text.endswith("\n"):
            fail.add(where, "the last line has no line end")
            continue
        lines = text.split("\n")[:-1]
        if len(lines) != len(expected):
            fail.add(where, "%d lines, expected %d" % (len(lines), len(expected)))
            continue
        for line, (f, i, var) in zip(lines, expected):
            try:
                obj = parse_json(line)
            except ValueError as e:
                fail.add(var_where("jsonl", run, f, i, var), "not valid JSON: %s: %r" %
                         (e, line[:200]))
                continue
            check_json_record(fail, var_where("jsonl", run, f, i, var), obj, var, f.title)


# ---------------------------------------------------------------------------
# CSV.

def csv_fields(var, title):
    """The nine CSV fields expected for var, as Python's csv gives them."""
    v = var.value
    if v is None:
        value = ""
    elif isinstance(v, bool):
        value = "true" if v else "false"
    elif isinstance(v, float):
        value = v  # checked as a number
    else:
        value = v
    return [title, var.name, var.type, str(var.width), str(var.decimals), value,
            var.text or "", var.julian if var.julian is not None else "",
            "true" if var.cut else "false"]


def check_csv_row(fail, where, row, var, title):
    if len(row) != len(CSV_HEADER):
        fail.add(where, "%d fields: %r" % (len(row), row[:12]))
        return
    for column, got, expected in zip(CSV_HEADER, row, csv_fields(var, title)):
        if isinstance(expected, float):
            check_number(fail, where + " " + column, got, expected)
        elif got != expected:
            fail.add(where + " " + column, "expected %r, got %r" % (expected, got))


def sqlite3_cli(fail, where, db, sql=None, stdin=b""):
    """Runs the sqlite3 shell on db; returns its output lines, or None."""
    argv = ["sqlite3", "-bail", "-batch", db] + ([sql] if sql is not None else [])
    p = subprocess.run(argv, input=stdin, capture_output=True, timeout=120)
    if p.returncode != 0 or p.stderr:
        fail.add(where, "sqlite3 %s: status %d: %s" %
                 (sql or "< input", p.returncode, p.stderr.decode("utf-8", "replace")[:400]))
        return None
    return p.stdout.decode("utf-8").split("\n")[:-1]


def check_csv(fail, exporter, folder, runs):
    for run in runs:
        out = run_format(fail, exporter, folder, run, "csv")
        if out is None:
            continue
        where = "csv/" + run.label
        text = output_text(fail, where, out, ord('"'), exporter.windows)
        if text is None:
            continue
        expected = [(f, i, v) for f in run.files for i, v in enumerate(f.variables)]
        try:
            rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
        except csv.Error as e:
            fail.add(where, "Python's csv rejects it: %s" % e)
            continue
        if not rows or rows[0] != CSV_HEADER:
            fail.add(where, "header %r, expected %r" % (rows[:1], CSV_HEADER))
            continue
        if len(rows) - 1 != len(expected):
            fail.add(where, "%d rows, expected %d" % (len(rows) - 1, len(expected)))
            continue
        for row, (f, i, var) in zip(rows[1:], expected):
            check_csv_row(fail, var_where("csv", run, f, i, var), row, var, f.title)

        # sqlite3 reads the file exactly as kalvo-export wrote it, CR LF
        # included, and takes its first row for the column names.
        path = os.path.join(folder, "out-%s.csv" % run.label)
        with open(path, "wb") as o:
            o.write(out)
        db = os.path.join(folder, "csv-%s.db" % run.label)
        where = "csv/sqlite3 .import/" + run.label
        if sqlite3_cli(fail, where, db, ".import --csv %s imported" % path) is None:
            continue
        names = sqlite3_cli(fail, where, db, "SELECT name FROM pragma_table_info('imported')")
        if names != CSV_HEADER:
            fail.add(where, "columns %r, expected %r" % (names, CSV_HEADER))
            continue
        got = sqlite3_cli(fail, where, db, "SELECT %s FROM imported ORDER BY rowid" %
                          " || ',' || ".join("hex(\"%s\")" % c for c in CSV_HEADER))
        if got is None:
            continue
        if len(got) != len(expected):
            fail.add(where, "%d rows, expected %d" % (len(got), len(expected)))
            continue
        for line, row, (f, i, var) in zip(got, rows[1:], expected):
            imported = [bytes.fromhex(h).decode("utf-8") for h in line.split(",")]
            if imported != row:
                fail.add(var_where("csv/sqlite3", run, f, i, var), "imported %r, csv read %r" %
                         (imported, row))


# ---------------------------------------------------------------------------
# SQL in SQLite.

def expected_sql_row(var, title, position):
    """The row expected in the table, as (kind, value) pairs by column; kind
    is the SQLite storage class."""
    v = var.value

    def opt(kind, x):
        return (kind, x) if x is not None else ("null", None)

    return [
        ("text", title),
        ("integer", position),
        ("text", var.name),
        ("text", var.type),
        ("integer", var.width),
        ("integer", var.decimals),
        opt("text", v if type(v) is str else None),
        opt("real", v if isinstance(v, float) else None),
        opt("text", v if isinstance(v, memfiles.Iso) else None),
        opt("integer", int(v) if isinstance(v, bool) else None),
        opt("text", var.text),
        opt("real", var.julian),
        ("integer", int(var.cut)),
    ]


def sqlite_select(table):
    parts = []
    for column, declared, _, _ in SQL_COLUMNS:
        q = '"%s"' % column
        if declared == "DOUBLE PRECISION":
            value = "ieee754_mantissa(%s) || ' ' || ieee754_exponent(%s)" % (q, q)
        elif declared == "TEXT" or declared == "DATE":
            value = "hex(%s)" % q
        else:
            value = q
        parts.append("typeof(%s) || ':' || coalesce(%s, '')" % (q, value))
    return "SELECT %s FROM \"%s\" ORDER BY rowid" % (" || '|' || ".join(parts), table)


def check_sqlite_rows(fail, where, lines, expected):
    if len(lines) != len(expected):
        fail.add(where, "%d rows, expected %d" % (len(lines), len(expected)))
        return
    for line, (row_where, row) in zip(lines, expected):
        cells = line.split("|")
        for cell, (column, declared, _, _), (kind, value) in zip(cells, SQL_COLUMNS, row):
            got_kind, _, got = cell.partition(":")
            w = "%s %s" % (row_where, column)
            if got_kind != kind:
                fail.add(w, "typeof %s, expected %s (%s)" % (got_kind, kind, got))
            elif kind == "real":
                m, e = got.split(" ")
                # SQLite keeps a REAL zero of either sign as the integer 0.
                check_number(fail, w, repr(math.ldexp(int(m), int(e))), value, zero_sign=False,
                             shortest=False)
            elif kind == "text":
                text = bytes.fromhex(got).decode("utf-8")
                if text != value:
                    fail.add(w, "expected %r, got %r" % (value, text))
            elif kind == "integer" and got != str(value):
                fail.add(w, "expected %r, got %r" % (value, got))


def sqlite_schema_check(fail, where, db, table):
    got = sqlite3_cli(fail, where, db, "SELECT name || '|' || type || '|' || \"notnull\" FROM "
                      "pragma_table_info('%s')" % table)
    want = ["%s|%s|%d" % (c, t, nn) for c, t, _, nn in SQL_COLUMNS]
    if got is not None and got != want:
        fail.add(where, "table %s has columns %r, expected %r" % (table, got, want))
    objects = sqlite3_cli(fail, where, db, "SELECT type || ' ' || name FROM sqlite_master")
    if objects is not None and objects != ["table " + table]:
        fail.add(where, "the database holds %r, expected only table %s" % (objects, table))


def expected_rows(run, fmt, times=1):
    rows = []
    for f in run.files:
        for i, var in enumerate(f.variables):
            rows.append((var_where(fmt, run, f, i, var), expected_sql_row(var, f.title, i + 1)))
    return rows * times


def check_sqlite(fail, exporter, folder, runs):
    for run in runs:
        for table, extra in (("memvars", []), ("Export_2024", ["--table=Export_2024"])):
            out = run_format(fail, exporter, folder, run, "sql", extra)
            if out is None:
                continue
            where = "sql/sqlite3/%s/%s" % (table, run.label)
            if structure_to_lf(fail, where, out, ord("'"), False) is None:
                continue
            db = os.path.join(folder, "sql-%s-%s.db" % (table, run.label))
            # Loaded twice: the second CREATE TABLE IF NOT EXISTS is a no-op.
            if sqlite3_cli(fail, where, db, stdin=out) is None:
                continue
            if sqlite3_cli(fail, where + " (again)", db, stdin=out) is None:
                continue
            sqlite_schema_check(fail, where, db, table)
            lines = sqlite3_cli(fail, where, db, sqlite_select(table))
            if lines is not None:
                check_sqlite_rows(fail, where, lines, expected_rows(run, "sql/sqlite3", 2))


# ---------------------------------------------------------------------------
# PostgreSQL.

def postgres_bin_dir():
    """The folder of initdb, pg_ctl and psql: on PATH, or Debian's
    /usr/lib/postgresql/VERSION/bin (the newest)."""
    def complete(d):
        return all(os.access(os.path.join(d, t), os.X_OK)
                   for t in ("initdb", "pg_ctl", "psql", "postgres"))

    on_path = shutil.which("initdb")
    if on_path and complete(os.path.dirname(os.path.realpath(on_path))):
        return os.path.dirname(os.path.realpath(on_path))
    dirs = [d for d in glob.glob("/usr/lib/postgresql/*/bin") if complete(d)]
    dirs.sort(key=lambda d: [int(x) for x in re.findall(r"\d+", d)])
    return dirs[-1] if dirs else None


class Cluster:
    """A throwaway PostgreSQL cluster in a temporary folder: a Unix socket
    there and no TCP, run as an unprivileged user when this runs as root,
    stopped and removed by stop() whatever happened."""

    def __init__(self, bin_dir):
        self.bin = bin_dir
        self.dir = tempfile.mkdtemp(prefix="kalvo-pg-")
        self.data = os.path.join(self.dir, "data")
        self.socket = os.path.join(self.dir, "socket")
        self.started = False
        self.user = server_user(self.dir, ("postgres", "nobody"))
        os.mkdir(self.socket)
        if self.user:
            os.chown(self.socket, self.user.pw_uid, self.user.pw_gid)

    def server_command(self, args):
        env = dict(os.environ, HOME=self.dir, LC_ALL="C")
        kw = {}
        if self.user:
            kw = dict(user=self.user.pw_uid, group=self.user.pw_gid, extra_groups=[])
        p = subprocess.run([os.path.join(self.bin, args[0])] + args[1:], cwd=self.dir, env=env,
                           capture_output=True, timeout=120, **kw)
        if p.returncode != 0:
            raise RuntimeError("%s failed (%d): %s%s" % (args[0], p.returncode,
                                                         p.stdout.decode(errors="replace"),
                                                         p.stderr.decode(errors="replace")))

    def start(self):
        self.server_command(["initdb", "-D", self.data, "-U", "kalvo", "-A", "trust", "-E",
                             "UTF8", "--locale=C", "--no-sync"])
        with open(os.path.join(self.data, "postgresql.conf"), "a") as conf:
            conf.write("listen_addresses = ''\nunix_socket_directories = '%s'\n"
                       "fsync = off\nfull_page_writes = off\nsynchronous_commit = off\n" %
                       self.socket)
        self.started = True
        self.server_command(["pg_ctl", "-D", self.data, "-l", os.path.join(self.dir, "log"),
                             "-w", "-t", "60", "start"])

    def stop(self):
        try:
            if self.started:
                self.server_command(["pg_ctl", "-D", self.data, "-m", "immediate", "-w", "stop"])
        except (RuntimeError, subprocess.TimeoutExpired) as e:
            print("postgres: stopping the cluster: %s" % e)
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)

    def log(self):
        return log_tail(os.path.join(self.dir, "log"))

    def psql(self, fail, where, args, stdin=b"", encoding="UTF8"):
        """Runs psql (stopping at the first error) with that client encoding;
        returns its output, or None."""
        env = dict(os.environ, PGHOST=self.socket, PGUSER="kalvo", PGDATABASE="postgres",
                   PGCLIENTENCODING=encoding, PGOPTIONS="-c client_min_messages=warning")
        argv = [os.path.join(self.bin, "psql"), "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1"]
        p = subprocess.run(argv + args, input=stdin, env=env, capture_output=True, timeout=120)
        if p.returncode != 0 or p.stderr:
            fail.add(where, "psql %s: status %d: %s" %
                     (" ".join(args)[:200], p.returncode, p.stderr.decode(errors="replace")[:600]))
            return None
        return p.stdout.decode("utf-8")

    def query_json(self, fail, where, select, order):
        """The rows of select as a list of objects, in the given order."""
        out = self.psql(fail, where, ["-c", "SELECT coalesce(json_agg(r ORDER BY %s), '[]') "
                                      "FROM (%s) r" % (order, select)])
        return None if out is None else json.loads(out)


def check_postgres_value(fail, where, kind, got, expected):
    if kind == "number":
        if expected is None:
            if got is not None:
                fail.add(where, "expected NULL, got %r" % got)
        else:
            check_number(fail, where, got, expected, shortest=False)
    elif got != expected:
        fail.add(where, "expected %r, got %r" % (expected, got))


# The SQL loaded into PostgreSQL: the table, the options, and whether it is
# the postgresql dialect (a COPY), whose second load is psql -f FILE in a
# client encoding of LATIN1, which the output must set right itself.
POSTGRES_SQL_RUNS = [
    ("memvars", [], False),
    ("Export_2024", ["--table=Export_2024"], False),
    ("Copied_rows", ["--sql-dialect=postgresql", "--table=Copied_rows"], True),
]


def postgres_sql_checks(fail, cluster, exporter, folder, run):
    for table, extra, copies in POSTGRES_SQL_RUNS:
        out = run_format(fail, exporter, folder, run, "sql", extra)
        if out is None:
            continue
        where = "sql/postgres/%s/%s" % (table, run.label)
        if cluster.psql(fail, where, ["-c", 'DROP TABLE IF EXISTS "%s"' % table]) is None:
            return
        if cluster.psql(fail, where, [], stdin=out) is None:
            continue
        if copies:
            path = os.path.join(folder, "copy-%s.sql" % run.label)
            with open(path, "wb") as f:
                f.write(out)
            again = cluster.psql(fail, where + " (again: psql -f in LATIN1)", ["-f", path],
                                 encoding="LATIN1")
        else:
            again = cluster.psql(fail, where + " (again)", [], stdin=out)
        if again is None:
            continue
        columns = cluster.psql(fail, where, [
            "-c", "SELECT column_name || '|' || data_type || '|' || is_nullable FROM "
            "information_schema.columns WHERE table_name = '%s' ORDER BY ordinal_position" % table])
        want = ["%s|%s|%s" % (c, t, "NO" if nn else "YES") for c, _, t, nn in SQL_COLUMNS]
        if columns is not None and columns.split("\n")[:-1] != want:
            fail.add(where, "columns %r, expected %r" % (columns.split("\n")[:-1], want))
        tables = cluster.psql(fail, where, ["-c", "SELECT string_agg(tablename, ',' ORDER BY "
                                            "tablename) FROM pg_tables WHERE schemaname = "
                                            "'public'"])
        if tables is not None and table not in tables.strip().split(","):
            fail.add(where, "tables after loading: %r" % tables)
        # Files in the order given, variables by position; the two loads
        # give the same rows.
        order = "array_position(ARRAY[%s], r.file), r.position" % ", ".join(
            "'%s'" % f.title.replace("'", "''") for f in run.files)
        rows = cluster.query_json(fail, where, (
            "SELECT file, position, name, type, width, decimals, character_value, "
            "numeric_value::text AS numeric_text, to_char(date_value, 'YYYY-MM-DD') AS date_text, "
            'logical_value, text, julian::text AS julian_text, cut FROM "%s"' % table), order)
        if rows is None:
            continue
        expected = [(f, i, v) for f in run.files for i, v in enumerate(f.variables)
                    for _ in range(2)]
        if len(rows) != len(expected):
            fail.add(where, "%d rows, expected %d" % (len(rows), len(expected)))
            continue
        for row, (f, i, var) in zip(rows, expected):
            w = var_where("sql/postgres/" + table, run, f, i, var)
            v = var.value
            for key, kind, want in [
                    ("file", "text", f.title), ("position", "int", i + 1),
                    ("name", "text", var.name), ("type", "text", var.type),
                    ("width", "int", var.width), ("decimals", "int", var.decimals),
                    ("character_value", "text", v if type(v) is str else None),
                    ("numeric_text", "number", v if isinstance(v, float) else None),
                    ("date_text", "text", v if isinstance(v, memfiles.Iso) else None),
                    ("logical_value", "bool", v if isinstance(v, bool) else None),
                    ("text", "text", var.text), ("julian_text", "number", var.julian),
                    ("cut", "bool", var.cut)]:
                check_postgres_value(fail, w + " " + key, kind, row[key], want)


def postgres_csv_checks(fail, cluster, exporter, folder, run):
    """COPY's CSV reading tells an unquoted empty field (NULL) from a quoted
    one (the empty string), as kalvo-export writes them."""
    out = run_format(fail, exporter, folder, run, "csv")
    if out is None:
        return
    where = "csv/postgres/" + run.label
    columns = ", ".join(CSV_HEADER)
    setup = ("DROP TABLE IF EXISTS csv_load; CREATE TABLE csv_load (file text, name text, "
             "type text, width integer, decimals integer, value text, text text, "
             "julian double precision, cut boolean, "
             "row_order integer GENERATED ALWAYS AS IDENTITY)")
    if cluster.psql(fail, where, ["-c", setup]) is None:
        return
    if cluster.psql(fail, where, ["-c", "\\copy csv_load (%s) FROM pstdin WITH (FORMAT csv, "
                                  "HEADER true)" % columns], stdin=out) is None:
        return
    rows = cluster.query_json(fail, where, "SELECT row_order, file, name, type, width, "
                              "decimals, value, text, julian::text AS julian_text, cut "
                              "FROM csv_load", "r.row_order")
    if rows is None:
        return
    expected = [(f, i, v) for f in run.files for i, v in enumerate(f.variables)]
    if len(rows) != len(expected):
        fail.add(where, "%d rows, expected %d" % (len(rows), len(expected)))
        return
    for row, (f, i, var) in zip(rows, expected):
        w = var_where("csv/postgres", run, f, i, var)
        v = var.value
        if isinstance(v, bool):
            v = "true" if v else "false"
        for key, kind, want in [
                ("file", "text", f.title), ("name", "text", var.name), ("type", "text", var.type),
                ("width", "int", var.width), ("decimals", "int", var.decimals),
                ("value", "number" if isinstance(v, float) else "text", v),
                ("text", "text", var.text), ("julian_text", "number", var.julian),
                ("cut", "bool", var.cut)]:
            if kind == "number" and key == "value":
                check_number(fail, w + " value", row[key], v, shortest=False)
            else:
                check_postgres_value(fail, w + " " + key, kind, row[key], want)


def check_postgres(fail, exporter, folder, runs):
    cluster = Cluster(postgres_bin_dir())
    try:
        try:
            cluster.start()
        except (RuntimeError, subprocess.TimeoutExpired) as e:
            fail.add("postgres", "the cluster did not start: %s\n%s" % (e, cluster.log()))
            return
        for run in runs:
            postgres_sql_checks(fail, cluster, exporter, folder, run)
            postgres_csv_checks(fail, cluster, exporter, folder, run)
    finally:
        cluster.stop()


# ---------------------------------------------------------------------------
# The same bytes through --output, and from the reference binary.

# Each format, and the SQL of each dialect but the standard one, by its
# options.
OUTPUTS = [("json", []), ("jsonl", []), ("csv", []), ("sql", []),
           ("sql", ["--sql-dialect=mysql"]), ("sql", ["--sql-dialect=postgresql"])]


def check_bytes(fail, exporter, folder, runs):
    target = os.path.join(folder, "out dir", "export.out")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    for run in runs:
        for fmt, extra in OUTPUTS:
            where = "bytes/%s/%s" % (" ".join([fmt] + extra), run.label)
            out = run_format(fail, exporter, folder, run, fmt, extra)
            if out is None:
                continue
            # Over an existing, longer file: replaced whole, or left as it
            # was when a file could not be exported.
            old = b"old contents\n" * 100000
            with open(target, "wb") as f:
                f.write(old)
            written = run_format(fail, exporter, folder, run, fmt, extra + ["--output=" + target])
            if written is not None:
                with open(target, "rb") as f:
                    got = f.read()
                want = out if run.status == 0 else old
                if written:
                    fail.add(where, "--output also wrote %d bytes to standard output" %
                             len(written))
                elif got != want:
                    fail.add(where, "--output left %d bytes, expected %d (%s)" %
                             (len(got), len(want), "the export" if run.status == 0 else
                              "the old file, as a file was missing"))
                left = [n for n in os.listdir(os.path.dirname(target)) if n != "export.out"]
                if left:
                    fail.add(where, "--output left %r behind" % left)
            if not exporter.reference:
                continue
            args = ["--format=" + fmt] + extra + run.args
            status, want, _ = exporter.run(args, folder, run.stdin, reference=True)
            if status != run.status:
                fail.add(where, "the reference exited %d" % status)
                continue
            if exporter.windows and fmt == "csv":
                lf = structure_to_lf(fail, where, out, ord('"'), True)
                if lf is None:
                    continue
                out = lf
            if out != want:
                at = next((i for i, (a, b) in enumerate(zip(out, want)) if a != b),
                          min(len(out), len(want)))
                fail.add(where, "differs from the reference at byte %d of %d/%d: %r, reference "
                         "%r" % (at, len(out), len(want), out[max(0, at - 40):at + 40],
                                 want[max(0, at - 40):at + 40]))


# ---------------------------------------------------------------------------

CHECKS = {
    "json": (check_json, []),
    "jsonl": (check_jsonl, []),
    "csv": (check_csv, ["sqlite3"]),
    "sqlite": (check_sqlite, ["sqlite3"]),
    "postgres": (check_postgres, ["postgres"]),
    "bytes": (check_bytes, []),
}


def missing_tools(tools):
    missing = []
    for tool in tools:
        if tool == "postgres":
            if postgres_bin_dir() is None:
                missing.append("PostgreSQL's initdb, pg_ctl and psql")
        elif shutil.which(tool) is None:
            missing.append(tool)
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--launcher")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--reference")
    parser.add_argument("check", choices=sorted(CHECKS))
    args = parser.parse_args()

    check, tools = CHECKS[args.check]
    status = missing_status(args.check, missing_tools(tools))
    if status is not None:
        return status

    exporter = Exporter(os.path.abspath(args.binary), args.launcher, args.windows,
                        args.reference and os.path.abspath(args.reference))
    fail = Failures()
    runs = standard_runs(args.windows)
    with tempfile.TemporaryDirectory(prefix="kalvo-loaders-") as folder:
        write_fixtures(folder, runs)
        check(fail, exporter, folder, runs)
    records = sum(len(f.variables) for r in runs for f in r.files)
    if fail.items:
        fail.report()
        print("%s: %d failures over %d runs of %d variables" %
              (args.check, len(fail.items), len(runs), records))
        return 1
    print("%s: ok, %d runs of %d variables" % (args.check, len(runs), records))
    return 0


if __name__ == "__main__":
    sys.exit(main())
