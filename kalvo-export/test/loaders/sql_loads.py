#!/usr/bin/env python3
"""kalvo-export's SQL in the databases, beyond export_loaders.py's checks:

    sql_loads.py --binary PATH [--launcher PATH] CHECK

CHECK is one of:
  batches   INSERTs of long texts (1,000 values of 64 KiB) loaded by sqlite3
            and read back whole; and the time PostgreSQL's psql -f takes for
            the --sql-dialect=postgresql SQL (a COPY) of KALVO_LOAD_ROWS rows
            (default 1,000,000) against \\copy of the same CSV, which must
            be no more than 3 times (the standard dialect's INSERTs of a
            tenth of the rows are timed too, for information)
  mariadb   the --sql-dialect=mysql output of the standard runs loaded
            (twice) into a throwaway MariaDB server and queried back

Exit status as for export_loaders.py: 0 passed, 1 failed, 77 skipped
because a tool is missing (a failure with KALVO_REQUIRE_LOADERS=1).
"""

import argparse
import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

import export_loaders as el
import mariadb_server
import memfiles

# The most that psql -f of the postgresql dialect's SQL may take against
# \copy of the CSV. The standard dialect's INSERTs take about 17 times:
# PostgreSQL parses and plans every value.
LOAD_RATIO_LIMIT = 3.0


def long_texts_file():
    """1,000 texts of 65,534 bytes: box drawing (3 bytes each in UTF-8),
    quotes, backslashes, CR and LF, each text its own."""
    hostile = b"\xc9\xcd\xbb'\"\\\r\n,;"
    variables = []
    for i in range(1000):
        body = (hostile + b"%04d" % i) * (65534 // (len(hostile) + 4) + 1)
        variables.append(memfiles.character(b"L%d" % i, body[:65534], stored_length=65535))
    return memfiles.MemFile("LONG.MEM", "long", "LONG.MEM", variables)


def check_long_texts(fail, exporter, folder):
    f = long_texts_file()
    with open(os.path.join(folder, f.disk_name), "wb") as out:
        out.write(f.data)
    run = el.Run("long", [f.word], [f])
    sql = el.run_format(fail, exporter, folder, run, "sql")
    if sql is None:
        return
    db = os.path.join(folder, "long.db")
    if el.sqlite3_cli(fail, "batches/sqlite3", db, stdin=sql) is None:
        return
    with sqlite3.connect(db) as con:
        got = con.execute("SELECT character_value FROM memvars ORDER BY position").fetchall()
    if len(got) != len(f.variables):
        fail.add("batches/sqlite3", "%d rows, expected %d" % (len(got), len(f.variables)))
        return
    for i, ((value,), var) in enumerate(zip(got, f.variables)):
        if value != var.value:
            fail.add("batches/sqlite3/L%d" % i, "the text came back as %d characters, not %d" %
                     (len(value or ""), len(var.value)))


def big_file(rows):
    """rows variables, a quarter each of texts, numbers, dates and logicals."""
    parts = []
    for i in range(rows):
        k = i % 4
        if k == 0:
            parts.append(memfiles.header(b"C%d" % (i % 10000), 0xC3, 17, 0) +
                         (b"text %11d" % i)[:16] + b"\0")
        elif k == 1:
            parts.append(memfiles.header(b"N%d" % (i % 10000), 0xCE, 10, 2) +
                         memfiles.f64(i * 0.01))
        elif k == 2:
            parts.append(memfiles.header(b"D%d" % (i % 10000), 0xC4, 8, 0) +
                         memfiles.f64(2447893.0 + i % 5000))
        else:
            parts.append(memfiles.header(b"L%d" % (i % 10000), 0xCC, 1, 0) + bytes([i & 1]))
    return b"".join(parts)


def timed_psql(fail, cluster, where, args, stdin=b""):
    start = time.monotonic()
    ok = cluster.psql(fail, where, args, stdin) is not None
    return time.monotonic() - start if ok else None


def export_big(fail, exporter, folder, rows, args, output):
    """Exports big_file(rows) with args into output; returns its path or None."""
    with open(os.path.join(folder, "BIG%d.MEM" % rows), "wb") as out:
        out.write(big_file(rows))
    path = os.path.join(folder, output)
    status, _, err = exporter.run(args + ["--output=" + path, "big%d" % rows], folder)
    if status != 0:
        fail.add("batches/" + output, "kalvo-export: status %d: %r" % (status, err[:300]))
        return None
    return path


def check_load_time(fail, exporter, folder):
    rows = int(os.environ.get("KALVO_LOAD_ROWS", "1000000"))
    copy_sql = export_big(fail, exporter, folder, rows,
                          ["--format=sql", "--sql-dialect=postgresql"], "big.sql")
    csv = export_big(fail, exporter, folder, rows, ["--format=csv"], "big.csv")
    inserts = export_big(fail, exporter, folder, rows // 10, ["--format=sql", "--table=inserted"],
                         "tenth.sql")
    if copy_sql is None or csv is None or inserts is None:
        return
    cluster = el.Cluster(el.postgres_bin_dir())
    try:
        cluster.start()
        csv_table = ("CREATE TABLE csv_load (file text, name text, type text, width integer, "
                     "decimals integer, value text, text text, julian double precision, "
                     "cut boolean)")
        sql_time = timed_psql(fail, cluster, "batches/psql -f", ["-f", copy_sql])
        if cluster.psql(fail, "batches/csv table", ["-c", csv_table]) is None:
            return
        copy_time = timed_psql(fail, cluster, "batches/\\copy", [
            "-c", "\\copy csv_load (%s) FROM '%s' WITH (FORMAT csv, HEADER true)" %
            (", ".join(el.CSV_HEADER), csv)])
        insert_time = timed_psql(fail, cluster, "batches/psql -f (standard)", ["-f", inserts])
        if sql_time is None or copy_time is None or insert_time is None:
            return
        counts = cluster.psql(fail, "batches/count", [
            "-c", "SELECT (SELECT count(*) FROM memvars) || ' ' || (SELECT count(*) FROM "
            "csv_load) || ' ' || (SELECT count(*) FROM inserted)"])
        want = [str(rows), str(rows), str(rows // 10)]
        if counts is not None and counts.split() != want:
            fail.add("batches/count", "rows loaded: %r, expected %r" % (counts, want))
        ratio = sql_time / copy_time
        print("batches: %d rows into PostgreSQL: psql -f of --sql-dialect=postgresql %.2f s, "
              "\\copy of the CSV %.2f s, ratio %.2f (limit %.1f); for information, the standard "
              "dialect's INSERTs of %d rows %.2f s, %.1f times \\copy's time per row" %
              (rows, sql_time, copy_time, ratio, LOAD_RATIO_LIMIT, rows // 10, insert_time,
               insert_time * 10 / copy_time))
        if ratio > LOAD_RATIO_LIMIT:
            fail.add("batches/time", "psql -f took %.2f times \\copy" % ratio)
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        fail.add("batches/postgres", "%s\n%s" % (e, cluster.log()))
    finally:
        cluster.stop()


def check_batches(fail, exporter, folder, runs):
    check_long_texts(fail, exporter, folder)
    check_load_time(fail, exporter, folder)


def check_mariadb_rows(fail, where, lines, run):
    expected = [(f, i, v) for f in run.files for i, v in enumerate(f.variables) for _ in range(2)]
    if len(lines) != len(expected):
        fail.add(where, "%d rows, expected %d" % (len(lines), len(expected)))
        return
    for line, (f, i, var) in zip(lines, expected):
        row = json.loads(line)
        w = el.var_where("sql/mariadb", run, f, i, var)
        v = var.value
        number = v if isinstance(v, float) else None
        for key, want in [
                ("file", f.title), ("position", i + 1), ("name", var.name), ("type", var.type),
                ("width", var.width), ("decimals", var.decimals),
                ("character_value", v if type(v) is str else None),
                ("date_value", v if isinstance(v, memfiles.Iso) else None),
                ("logical_value", int(v) if isinstance(v, bool) else None),
                ("text", var.text), ("cut", int(var.cut))]:
            if row[key] != want:
                fail.add(w + " " + key, "expected %r, got %r" % (want, row[key]))
        # MariaDB keeps no negative zero: -0 loads as 0.
        for key, want in (("numeric_value", number), ("julian", var.julian)):
            got = row[key]
            if (got is None) != (want is None) or (want is not None and el.bits(
                    float(got) + 0.0) != el.bits(want + 0.0)):
                fail.add(w + " " + key, "expected %r, got %r" % (want, got))


def check_mariadb(fail, exporter, folder, runs):
    server = mariadb_server.Server()
    try:
        server.start()
        for run in runs:
            out = el.run_format(fail, exporter, folder, run, "sql", ["--sql-dialect=mysql"])
            where = "sql/mariadb/" + run.label
            if out is None or server.sql(fail, where, "DROP TABLE IF EXISTS memvars") is None:
                continue
            if server.sql(fail, where, None, out) is None:
                continue
            if server.sql(fail, where + " (again)", None, out) is None:
                continue
            titles = ", ".join("'%s'" % f.title.replace("\\", "\\\\").replace("'", "''")
                               for f in run.files)
            lines = server.sql(fail, where, (
                "SELECT JSON_OBJECT('file', file, 'position', position, 'name', name, 'type', "
                "type, 'width', width, 'decimals', decimals, 'character_value', "
                "character_value, 'numeric_value', numeric_value, 'date_value', "
                "DATE_FORMAT(date_value, '%%Y-%%m-%%d'), 'logical_value', logical_value, "
                "'text', text, 'julian', julian, 'cut', cut) FROM memvars ORDER BY "
                "FIELD(file, %s), position" % titles))
            if lines is not None:
                check_mariadb_rows(fail, where, lines, run)
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        fail.add("mariadb", "the server: %s\n%s" % (e, server.log()))
    finally:
        server.stop()


CHECKS = {
    "batches": (check_batches, ["sqlite3", "postgres"]),
    "mariadb": (check_mariadb, ["mariadb"]),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--launcher")
    parser.add_argument("check", choices=sorted(CHECKS))
    args = parser.parse_args()
    check, tools = CHECKS[args.check]
    missing = el.missing_tools([t for t in tools if t != "mariadb"])
    if "mariadb" in tools and not mariadb_server.available():
        missing.append("MariaDB's mariadb-install-db, mariadbd and mariadb")
    status = el.missing_status(args.check, missing)
    if status is not None:
        return status
    exporter = el.Exporter(os.path.abspath(args.binary), args.launcher, False, None)
    fail = el.Failures()
    runs = el.standard_runs(False)
    with tempfile.TemporaryDirectory(prefix="kalvo-sql-loads-") as folder:
        el.write_fixtures(folder, runs)
        check(fail, exporter, folder, runs)
    if fail.items:
        fail.report()
        print("%s: %d failures" % (args.check, len(fail.items)))
        return 1
    print("%s: ok" % args.check)
    return 0


if __name__ == "__main__":
    sys.exit(main())
