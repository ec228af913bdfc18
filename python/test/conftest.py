"""Fixtures of the kalvo module's tests: memory files written by the
project's generators (make_examples, make_sweep) and by hand here, and
kalvo-export's records for them. CTest names the programs in KALVO_EXPORT,
KALVO_MAKE_EXAMPLES and KALVO_MAKE_SWEEP.

A memory file is variables back to back, each a 32-byte header and its
value: name[11] (NUL-terminated when shorter) | type | 4 skipped | width |
decimals | 14 skipped. C values are width + 256 * decimals bytes, N and D an
8-byte little-endian double, L one byte.
"""

import json
import os
import struct
import subprocess

import pytest


def program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail(f"{variable} is not set: run the tests through ctest")
    return path


def header(name, type_byte, width, decimals, junk=0x5A):
    """A header with junk in the skipped bytes, as real files have."""
    h = bytearray((junk ^ (i * 37)) & 0xFF for i in range(32))
    h[0:len(name)] = name
    if len(name) < 11:
        h[len(name)] = 0
    h[11], h[16], h[17] = type_byte, width, decimals
    return bytes(h)


def char(name, text, length=None):
    length = len(text) + 1 if length is None else length
    return header(name, 0xC3, length & 0xFF, length >> 8) + text.ljust(length, b"\0")[:length]


def num(name, x, width=10, decimals=2):
    return header(name, 0xCE, width, decimals) + struct.pack("<d", x)


def date(name, day):
    return header(name, 0xC4, 8, 0) + struct.pack("<d", day)


def logical(name, b):
    return header(name, 0xCC, 1, 0) + bytes([b])


# Every byte above 0x7F in names and texts, for the code pages.
HIGH = bytes(range(0x80, 0x100))


def code_page_file():
    parts = [char(b"T%02d" % i, HIGH[i:i + 32] + b"x\x01\x7f") for i in range(0, 128, 32)]
    parts += [num(bytes([0x80 + i, 0x41 + i, 0xE0 + i]), float(i)) for i in range(0, 32, 4)]
    return b"".join(parts) + b"\x1a"


def cut_files():
    """Files whose last value the end cuts, one per kind."""
    whole = num(b"A", 1.5) + char(b"B", b"kept")
    return {
        "CUTC.MEM": whole + char(b"TEXT", b"partial text")[:32 + 4],
        "CUTN.MEM": whole + num(b"NUM", 2.5)[:32 + 3],
        "CUTD.MEM": whole + date(b"DAY", 2447893.0)[:33],
        "CUTL.MEM": whole + logical(b"FLAG", 1)[:32],
        "CUTHEAD.MEM": whole + num(b"PART", 1.0)[:20],
    }


@pytest.fixture(scope="session")
def files(tmp_path_factory):
    """{file name: path} of every generated file, all in one folder."""
    folder = tmp_path_factory.mktemp("memfiles")
    subprocess.run([program("KALVO_MAKE_EXAMPLES"), str(folder)], check=True)
    subprocess.run([program("KALVO_MAKE_SWEEP"), str(folder)], check=True)
    (folder / "CODEPAGE.MEM").write_bytes(code_page_file())
    for name, data in cut_files().items():
        (folder / name).write_bytes(data)
    (folder / "EMPTY.MEM").write_bytes(b"")
    (folder / "ONLYEOF.MEM").write_bytes(b"\x1a")
    return {p.name: p for p in sorted(folder.iterdir()) if p.suffix == ".MEM"}


def export_records(path, encoding="cp437"):
    """kalvo-export's JSON Lines records for the file at path."""
    out = subprocess.run([program("KALVO_EXPORT"), "--format=jsonl", f"--encoding={encoding}",
                          path.name], cwd=path.parent, check=True, capture_output=True)
    return [json.loads(line) for line in out.stdout.splitlines()]


def pytest_collection_modifyitems(items):
    """The fixture files hold odd type letters on purpose: read_frame's
    warning of them is checked where it is the point (pytest.warns), and
    ignored elsewhere, over the -W error that every other warning meets."""
    for item in items:
        item.add_marker(pytest.mark.filterwarnings(
            "ignore:.*has a type letter other than C, N, D or L:RuntimeWarning"))
