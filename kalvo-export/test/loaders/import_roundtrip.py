#!/usr/bin/env python3
"""The loader checks' fixture files through kalvo-export --raw and back
through kalvo-import, and --raw's extra fields under the consumers that
ignore what they do not know.

    import_roundtrip.py --export PATH --import PATH [--launcher PATH] CHECK

CHECK is one of:
  roundtrip  every fixture file, exported with --raw in every dialect (json,
             jsonl, csv and tsv, with --delimiter, --no-header and --null,
             behind a UTF-8 byte order mark too) and imported with the
             same options, comes back byte for byte
  unknown    with --raw, Python's json and csv and sqlite3's .import --csv
             read the same records in the known fields as without it
  pandas     every fixture file's csv, read by pandas.read_csv and written
             back by DataFrame.to_csv(index=False), imports to a file that
             exports as the original does

Exit status: 0 passed, 1 failed, 77 skipped because a tool is missing (a
failure with KALVO_REQUIRE_LOADERS=1).
"""

import argparse
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import memfiles

SKIP = 77
RAW_FIELDS = ("header", "raw", "encoding", "tail")


def fixtures():
    """(file, extra export arguments) for every fixture file."""
    files = [(f, []) for f in memfiles.main_files()]
    for page in memfiles.PYTHON_CODEC:
        files.append((memfiles.code_page_file(page), ["--encoding=" + page]))
    return files


def run(argv, cwd):
    p = subprocess.run(argv, cwd=cwd, capture_output=True, timeout=240)
    return p.returncode, p.stdout, p.stderr


# The export's dialects, each with the options that both programs take, and
# whether a byte order mark goes before it.
DIALECTS = [
    (["--format=json"], False), (["--format=jsonl"], False), (["--format=csv"], False),
    (["--format=tsv"], False), (["--format=json"], True), (["--format=jsonl"], True),
    (["--format=csv", "--delimiter=;", "--no-header", "--null=NULL"], True),
    (["--format=tsv", "--no-header", "--null=\\N"], False),
    (["--format=csv", "--delimiter=|", "--null="], False),
]


def check_roundtrip(args, folder, failures):
    count = 0
    for f, extra in fixtures():
        for dialect, bom in DIALECTS:
            where = "%s %s%s" % (f.disk_name, " ".join(dialect), " (BOM)" if bom else "")
            status, out, err = run(args.export + ["--raw"] + dialect + extra + [f.disk_name],
                                   folder)
            if status != 0:
                failures.append("%s: export failed: %s" % (where, err.decode(errors="replace")))
                continue
            with open(os.path.join(folder, "in.txt"), "wb") as o:
                o.write((b"\xef\xbb\xbf" if bom else b"") + out)
            status, _, err = run(args.importer + dialect + extra + ["-o", "BACK.MEM", "in.txt"],
                                 folder)
            if status != 0:
                failures.append("%s: import failed: %s" % (where, err.decode(errors="replace")))
                continue
            with open(os.path.join(folder, "BACK.MEM"), "rb") as back:
                if back.read() != f.data:
                    failures.append("%s: the bytes differ" % where)
            count += 1
    return "%d round trips" % count


def without_raw(obj):
    return {k: v for k, v in obj.items() if k not in RAW_FIELDS}


def check_unknown(args, folder, failures):
    sqlite3 = shutil.which("sqlite3")
    if sqlite3 is None:
        return None
    words = [f.disk_name for f, extra in fixtures() if not extra]
    outputs = {}
    for fmt in ("json", "jsonl", "csv"):
        for raw in (False, True):
            status, out, err = run(args.export + ["--format=" + fmt] + (["--raw"] if raw else []) +
                                   words, folder)
            if status != 0:
                failures.append("export %s: %s" % (fmt, err.decode(errors="replace")))
                return ""
            outputs[fmt, raw] = out.decode("utf-8")
    plain = json.loads(outputs["json", False])
    raw = json.loads(outputs["json", True])
    raw = [dict(without_raw(f), variables=[without_raw(v) for v in f["variables"]]) for f in raw]
    if raw != plain:
        failures.append("json: --raw changes the known fields")
    # --raw adds a record of its own for a file without variables.
    lines = [without_raw(json.loads(x)) for x in outputs["jsonl", True].splitlines()
             if "name" in json.loads(x)]
    if lines != [json.loads(x) for x in outputs["jsonl", False].splitlines()]:
        failures.append("jsonl: --raw changes the known fields")
    rows = [without_raw(r) for r in csv.DictReader(io.StringIO(outputs["csv", True], newline=""))
            if r["width"] != ""]
    if rows != list(csv.DictReader(io.StringIO(outputs["csv", False], newline=""))):
        failures.append("csv: --raw changes the known columns")
    known = "file,name,type,width,decimals,value,text,julian,cut"
    got = {}
    for raw in (False, True):
        name = os.path.join(folder, "raw.csv" if raw else "plain.csv")
        with open(name, "w", encoding="utf-8", newline="") as o:
            o.write(outputs["csv", raw])
        db = os.path.join(folder, "t%d.db" % raw)
        script = (".import --csv %s t\nSELECT %s FROM t WHERE width != '' ORDER BY rowid;\n" %
                  (name, known))
        p = subprocess.run([sqlite3, "-csv", db], input=script.encode(), capture_output=True)
        got[raw] = (p.returncode, p.stdout)
    if got[True] != got[False] or got[False][0] != 0:
        failures.append("sqlite3: --raw changes the known columns")
    return "%d files in json, jsonl, csv and sqlite3" % len(words)


def check_pandas(args, folder, failures):
    try:
        import pandas
    except ImportError:
        return None
    count = 0
    # What the plain export holds: no cut value, and every byte a character
    # of its code page (the fixtures of the code pages hold undefined ones).
    for f, extra in fixtures():
        if extra or not any(True for _ in f.variables) or any(v.cut for v in f.variables):
            continue
        where = f.disk_name
        status, out, err = run(args.export + ["--format=csv"] + extra + [f.disk_name], folder)
        if status != 0:
            failures.append("%s: export failed: %s" % (where, err.decode(errors="replace")))
            continue
        # pandas' own parser takes a lone CR in a quoted field for a line end.
        if re.search(rb"\r(?!\n)", out):
            continue
        # Empty fields are its missing values, but texts such as "nan" and
        # "NULL" are kept, and numbers read back to the same doubles.
        frame = pandas.read_csv(io.BytesIO(out), keep_default_na=False, na_values=[""],
                                float_precision="round_trip")
        frame.to_csv(os.path.join(folder, "pandas.csv"), index=False)
        status, _, err = run(args.importer + extra + ["-o", "BACK.MEM", "pandas.csv"], folder)
        if status != 0:
            failures.append("%s: import failed: %s" % (where, err.decode(errors="replace")))
            continue
        listings = []
        for name in (f.disk_name, "BACK.MEM"):
            status, out, err = run(args.export + ["--format=jsonl"] + extra + [name], folder)
            listings.append([without_file(json.loads(x)) for x in out.splitlines()])
        if listings[0] != listings[1]:
            failures.append("%s: what pandas wrote imports to other variables" % where)
        count += 1
    return "%d files through pandas %s" % (count, pandas.__version__)


def without_file(obj):
    return {k: v for k, v in obj.items() if k != "file"}


CHECKS = {"roundtrip": check_roundtrip, "unknown": check_unknown, "pandas": check_pandas}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--export", required=True)
    parser.add_argument("--import", dest="importer", required=True)
    parser.add_argument("--launcher")
    parser.add_argument("check", choices=sorted(CHECKS))
    args = parser.parse_args()
    launch = [args.launcher] if args.launcher else []
    args.export = launch + [os.path.abspath(args.export)]
    args.importer = launch + [os.path.abspath(args.importer)]
    failures = []
    with tempfile.TemporaryDirectory(prefix="kalvo-import-loaders-") as folder:
        for f, _ in fixtures():
            with open(os.path.join(folder, f.disk_name), "wb") as o:
                o.write(f.data)
        done = CHECKS[args.check](args, folder, failures)
    if done is None:
        print("%s: %s is missing" % (args.check, "pandas" if args.check == "pandas" else "sqlite3"))
        return 1 if os.environ.get("KALVO_REQUIRE_LOADERS") == "1" else SKIP
    for f in failures[:40]:
        print(f)
    if failures:
        print("%s: %d failures" % (args.check, len(failures)))
        return 1
    print("%s: ok, %s" % (args.check, done))
    return 0


if __name__ == "__main__":
    sys.exit(main())
