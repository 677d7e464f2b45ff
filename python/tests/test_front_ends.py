# SPDX-License-Identifier: Apache-2.0
"""One table over the front ends: the command line, the C library (which wraps the C++ one) and
Python read the same pictures with the same options and must give the same texts, corners and
pages, and the same messages in both languages."""

import ctypes
import json
import os
import pathlib
import subprocess

import numpy
import pytest
from PIL import Image

import tavlin

CLI = os.environ.get("TAVLIN_CLI", "")
EXIF_ORIENTATION = 0x0112
TURNED_CLOCKWISE = 6  # shown turned a quarter clockwise from how it is stored
UNREADABLE_FILE = -3  # TVL_UNREADABLE_FILE

pytestmark = pytest.mark.skipif(not CLI, reason="no TAVLIN_CLI")


class ReadOptions(ctypes.Structure):
    _fields_ = [("formats", ctypes.c_int32), ("try_harder", ctypes.c_int32),
                ("max_symbols", ctypes.c_int32), ("isolation", ctypes.c_int32),
                ("timeout_ms", ctypes.c_int32), ("module", ctypes.c_char_p),
                ("language", ctypes.c_char_p)]


class CBarcode(ctypes.Structure):
    _fields_ = [("bytes", ctypes.c_char_p), ("bytes_length", ctypes.c_size_t),
                ("text", ctypes.c_char_p), ("format", ctypes.c_int32),
                ("symbology", ctypes.c_char * 4), ("corners", ctypes.c_int32 * 8),
                ("gs1", ctypes.c_int32), ("reader_programming", ctypes.c_int32),
                ("eci_count", ctypes.c_int32), ("eci", ctypes.POINTER(ctypes.c_int32)),
                ("sequence_position", ctypes.c_int32), ("sequence_count", ctypes.c_int32),
                ("file_id", ctypes.c_int32), ("module", ctypes.c_char_p),
                ("page", ctypes.c_int32)]


class CResult(ctypes.Structure):
    _fields_ = [("code", ctypes.c_int32), ("message", ctypes.c_char_p),
                ("count", ctypes.c_int32), ("barcodes", ctypes.POINTER(CBarcode))]


@pytest.fixture(scope="module")
def c_library():
    library = ctypes.CDLL(str(pathlib.Path(CLI).parent / "libtavlin.so"))
    library.tvl_default_read_options.restype = ReadOptions
    library.tvl_read_file.restype = ctypes.POINTER(CResult)
    library.tvl_read_file.argtypes = [ctypes.c_char_p, ctypes.POINTER(ReadOptions)]
    library.tvl_free_read_result.argtypes = [ctypes.POINTER(CResult)]
    return library


# Each front end's answer as (code or None, message, [(page, text, corners, module), ...]).
EFFORT_FLAGS = {"fast": ["--fast"], "default": [], "harder": ["--try-harder"]}
EFFORT_NUMBERS = {"fast": -1, "default": 0, "harder": 1}


def from_cli(path, module, effort, language):
    run = subprocess.run([CLI, "recognize", "--json", "--module", module, "--lang", language]
                         + EFFORT_FLAGS[effort] + [str(path)], capture_output=True, check=False)
    pages = [json.loads(line) for line in run.stdout.decode().splitlines()]
    symbols = [(page.get("page", 0), s["text"], tuple(s["corners"]), s["module"])
               for page in pages for s in page["symbols"]]
    failed = [page for page in pages if page["result"] != 0]
    if symbols or not failed:
        return None, "", symbols
    return failed[0]["result"], failed[0].get("error") or failed[0]["message"], []


def from_c(library, path, module, effort, language):
    options = library.tvl_default_read_options()
    options.module = module.encode()
    options.try_harder = EFFORT_NUMBERS[effort]
    options.language = language.encode()
    result = library.tvl_read_file(str(path).encode(), ctypes.byref(options))
    try:
        record = result.contents
        symbols = [(b.page, b.text.decode(), tuple(b.corners), b.module.decode())
                   for b in record.barcodes[:record.count]]
        return (None if record.code == 0 else record.code), record.message.decode(), symbols
    finally:
        library.tvl_free_read_result(result)


def from_python(path, module, effort, language):
    barcodes = tavlin.read_barcodes(path, module=module, try_harder=effort == "harder",
                                    fast=effort == "fast", language=language)
    return [(b.page, b.text, tuple(v for corner in b.corners for v in corner), b.module)
            for b in barcodes]


def symbol(text, fmt="DataMatrix"):
    # Full-range Aztec: one of the Aztec modules reads no compact symbol.
    options = {"compact": False} if fmt == "Aztec" else {}
    return tavlin.write_barcode(text, format=fmt, module_size=6, quiet_zone=4, **options)


def canvas(picture, width, height, left, top, invert=False):
    """The symbol picture at (left, top) of a white canvas (black, when inverted)."""
    out = numpy.full((height, width), 255, dtype=numpy.uint8)
    out[top:top + picture.shape[0], left:left + picture.shape[1]] = picture
    return 255 - out if invert else out


@pytest.fixture(scope="module")
def pictures(tmp_path_factory):
    folder = tmp_path_factory.mktemp("front_ends")
    stored = canvas(symbol("EXIF turned"), 320, 200, 20, 30)
    exif = Image.Exif()
    exif[EXIF_ORIENTATION] = TURNED_CLOCKWISE
    Image.fromarray(stored).save(folder / "turned.jpg", quality=95, exif=exif)
    pages = [Image.fromarray(canvas(symbol(text, fmt), 240, 240, 30, 30))
             for text, fmt in [("the first page", "DataMatrix"), ("page two", "Aztec"),
                               ("the third page", "DataMatrix")]]
    pages[0].save(folder / "three.tif", save_all=True, append_images=pages[1:])
    Image.fromarray(canvas(symbol("light on dark"), 200, 200, 30, 30, invert=True)).save(
        folder / "inverted.png")
    Image.fromarray(canvas(numpy.zeros((0, 0), numpy.uint8), 64, 64, 0, 0)).save(
        folder / "blank.png")
    (folder / "damaged.png").write_bytes(b"\x89PNG\r\n\x1a\n not the rest of a PNG")
    return folder


# picture, modules, the texts by page every effort reads (None: only that the front ends agree)
READINGS = [
    ("turned.jpg", ["tessel", "quendil", "orlath"], [(0, "EXIF turned")]),
    ("three.tif", ["tessel"], [(1, "the first page"), (2, "page two"), (3, "the third page")]),
    ("three.tif", ["quendil", "orlath"], [(1, "the first page"), (3, "the third page")]),
    ("three.tif", ["brisol_1", "brisol_2"], [(2, "page two")]),
    ("inverted.png", ["tessel", "quendil", "orlath"], None),
    ("blank.png", ["tessel", "quendil", "orlath", "brisol_1", "brisol_2"], []),
    ("damaged.png", ["tessel", "quendil"], []),
]


@pytest.mark.parametrize("name, modules, expected", READINGS,
                         ids=[f"{r[0]}-{r[1][0]}" for r in READINGS])
@pytest.mark.parametrize("effort", ["fast", "default", "harder"])
def test_front_ends_read_alike(c_library, pictures, name, modules, expected, effort):
    path = pictures / name
    for module in modules:
        for language in ("en", "ru") if expected == [] else ("en",):
            case = f"{name} {module} {effort} {language}"
            cli_code, cli_message, cli = from_cli(path, module, effort, language)
            c_code, c_message, c = from_c(c_library, path, module, effort, language)
            assert c == cli, case
            if expected is not None:
                assert [(page, text) for page, text, _, _ in cli] == expected, case
                assert all(reader == module for _, _, _, reader in cli), case
            if cli:
                assert from_python(path, module, effort, language) == cli, case
                continue
            # Not read: the same reason in the language asked for, from every front end.
            assert cli_message and cli_message in c_message, case
            if name == "damaged.png":
                assert c_code == UNREADABLE_FILE, case
                with pytest.raises(ValueError) as raised:
                    from_python(path, module, effort, language)
                assert cli_message in str(raised.value), case
            else:
                assert c_code == cli_code, case
                assert from_python(path, module, effort, language) == [], case


def test_corners_are_in_the_photograph_as_shown(c_library, pictures):
    # Stored 320 x 200 with the symbol picture at (20, 30), its dark part inside a quiet zone
    # of 24 pixels; shown turned clockwise, 200 x 320, the stored point (x, y) shows at
    # (199 - y, x).
    quiet = 4 * 6
    side = symbol("EXIF turned").shape[0]
    _, _, cli = from_cli(pictures / "turned.jpg", "tessel", "default", "en")
    ((_, _, corners, _),) = cli
    xs, ys = corners[0::2], corners[1::2]
    left, right = 199 - (30 + side - quiet), 199 - (30 + quiet)
    top, bottom = 20 + quiet, 20 + side - quiet
    assert abs(min(xs) - left) <= 3 and abs(max(xs) - right) <= 3, corners
    assert abs(min(ys) - top) <= 3 and abs(max(ys) - bottom) <= 3, corners


def test_trying_harder_reaches_every_module(c_library, pictures):
    # A light-on-dark symbol: trying harder inverts the picture for the modules that read
    # only dark on light, from every front end alike (the table above checks they agree).
    for module in ("quendil", "orlath"):
        _, _, cli = from_cli(pictures / "inverted.png", module, "harder", "en")
        assert [text for _, text, _, _ in cli] == ["light on dark"], module
