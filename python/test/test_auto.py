"""encoding="auto": read, open and read_frame decode each file with the code
page that the library guesses from its names and texts, and say which."""

import io
import warnings

import kalvo
import pytest

from conftest import char, num

# Short values of an application in each page, and the page each must give.
CASES = [
    ("CP850", "cp850", ["Año contable", "Dirección", "CÓDIGO POSTAL", "ÚLTIMA FACTURA",
                        "Número de factura", "Ubicación del almacén"]),
    ("CP866", "cp866", ["Бухгалтерия", "Сумма оплаты", "Поставщик", "Наименование товара",
                        "Город Москва", "Дата платежа"]),
    ("CP1251", "cp1251", ["Бухгалтерия", "Сумма оплаты", "Поставщик", "Наименование товара",
                          "Город Москва", "Дата платежа"]),
    ("CP852", "cp852", ["Účetní období", "Příjmení", "Město", "Čtvrtletní přehled",
                        "Dodavatel zboží", "Číslo faktury"]),
]


def file_of(codec, texts):
    return b"".join(char(f"V{i}".encode(), t.encode(codec)) for i, t in enumerate(texts))


ASCII = char(b"CLIENTE", b"Juan Perez") + num(b"TOTAL", 12.5)


class OneWay(io.RawIOBase):
    """A file object that reads once and cannot seek, as a pipe."""

    def __init__(self, data):
        self._data = io.BytesIO(data)

    def readable(self):
        return True

    def readinto(self, b):
        return self._data.readinto(b)


def sources(tmp_path, data):
    """The same file as a path, bytes in memory, a seekable file object
    (moved past a prefix) and a one-way one."""
    path = tmp_path / "F.MEM"
    path.write_bytes(data)
    seekable = io.BytesIO(b"JUNK" + data)
    seekable.seek(4)
    return [("path", str(path)), ("memory", memoryview(bytearray(data))),
            ("seekable", seekable), ("one-way", OneWay(data))]


@pytest.mark.parametrize("page,codec,texts", CASES)
def test_read_and_open_decode_with_the_guess(tmp_path, page, codec, texts):
    data = file_of(codec, texts)
    for kind, source in sources(tmp_path, data):
        got = kalvo.read(source, encoding="auto")
        assert [v.value for v in got] == texts, kind
        assert got.encoding == page, kind
    for kind, source in sources(tmp_path, data):
        with kalvo.open(source, encoding="AUTO") as reader:
            assert reader.encoding == page, kind
            assert [v.value for v in reader] == texts, kind


def test_a_given_page_is_what_encoding_says(tmp_path):
    page, codec, texts = CASES[3]
    got = kalvo.read(memoryview(bytearray(file_of(codec, texts))), encoding="cp852")
    assert got.encoding == "cp852" and got[0].value == texts[0]


def test_ascii_is_cp437_with_a_warning(tmp_path):
    for kind, source in sources(tmp_path, ASCII):
        with pytest.warns(RuntimeWarning, match="too little evidence to guess the code page; "
                          "decoded with CP437"):
            got = kalvo.read(source, encoding="auto")
        assert got.encoding == "CP437" and got[0].value == "Juan Perez", kind
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        kalvo.read(memoryview(bytearray(file_of("cp866", CASES[1][2]))), encoding="auto")


def test_read_frame_names_each_files_page(tmp_path):
    pytest.importorskip("pandas")
    paths = []
    for page, codec, texts in CASES:
        path = tmp_path / f"{page}.MEM"
        path.write_bytes(file_of(codec, texts))
        paths.append(str(path))
    frame = kalvo.read_frame(paths, encoding="auto")
    assert frame.attrs["encoding"] == "auto"
    assert [frame.attrs["files"][p]["encoding"] for p in paths] == [c[0] for c in CASES]
    assert list(frame.value) == [t for c in CASES for t in c[2]]
    # Names are matched as decoded with each file's page.
    frame = kalvo.read_frame(paths, encoding="auto", usecols=["V2"])
    assert list(frame.value) == [c[2][2] for c in CASES]
    for kind, source in sources(tmp_path, file_of("cp1251", CASES[2][2])):
        frame = kalvo.read_frame(source, encoding="auto")
        assert frame.attrs["encoding"] == "CP1251", kind
        assert list(frame.value) == CASES[2][2], kind
    # In chunks, the first one names the page too.
    chunks = list(kalvo.read_frame(paths[0], encoding="auto", chunksize=4))
    assert [c.attrs["encoding"] for c in chunks] == ["CP850", "CP850"]
    assert [v for c in chunks for v in c.value] == CASES[0][2]
    with pytest.warns(RuntimeWarning, match="decoded with CP437"):
        frame = kalvo.read_frame(memoryview(bytearray(ASCII)), encoding="auto")
    assert frame.attrs["encoding"] == "CP437"
