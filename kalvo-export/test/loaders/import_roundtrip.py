#!/usr/bin/env python3
"""The loader checks' fixture files through kalvo-export --raw and back
through kalvo-import, and --raw's extra fields under the consumers that
ignore what they do not know.

    import_roundtrip.py --export PATH --import PATH [--launcher PATH] CHECK

CHECK is one of:
  roundtrip  every fixture file, exported with --raw as json, jsonl and csv
             and imported from it, comes back byte for byte (a file with no
             complete header through json only)
  unknown    with --raw, Python's json and csv and sqlite3's .import --csv
             read the same records in the known fields as without it

Exit status: 0 passed, 1 failed, 77 skipped because a tool is missing (a
failure with KALVO_REQUIRE_LOADERS=1).
"""

import argparse
import csv
import io
import json
import os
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


def check_roundtrip(args, folder, failures):
    count = 0
    for f, extra in fixtures():
        whole = any(True for _ in f.variables) or not f.data
        for fmt in ("json", "jsonl", "csv"):
            if not whole and fmt != "json":
                continue
            where = "%s %s" % (f.disk_name, fmt)
            status, out, err = run(args.export + ["--raw", "--format=" + fmt] + extra +
                                   [f.disk_name], folder)
            if status != 0:
                failures.append("%s: export failed: %s" % (where, err.decode(errors="replace")))
                continue
            with open(os.path.join(folder, "in.txt"), "wb") as o:
                o.write(out)
            status, _, err = run(args.importer + ["--format=" + fmt] + extra +
                                 ["-o", "BACK.MEM", "in.txt"], folder)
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


CHECKS = {"roundtrip": check_roundtrip, "unknown": check_unknown}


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
        print("%s: sqlite3 is missing" % args.check)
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
