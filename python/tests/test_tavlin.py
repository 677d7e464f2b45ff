# SPDX-License-Identifier: Apache-2.0
"""The Python package: corpus pictures as paths, arrays and PIL images read as the command
line reads them; both symbologies written and read back; bad input raises, never crashes."""

import json
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import threading
import zlib

import numpy
import pytest
from PIL import Image

import tavlin

CORPUS = pathlib.Path(os.environ.get("TAVLIN_CORPUS_DIR", "/nonexistent"))
CLI = os.environ.get("TAVLIN_CLI", "")
SAMPLE = pathlib.Path(__file__).resolve().parents[2] / "samples" / "hello-datamatrix.png"


def corpus_pictures():
    pictures = []
    for folder in ("datamatrix", "aztec"):
        pictures += sorted((CORPUS / folder).glob("*.png"))
    return pictures


@pytest.fixture(scope="module")
def cli_texts():
    """Texts of every symbol per picture, as the command line reads them with the same module."""
    pictures = corpus_pictures()
    assert pictures, f"no corpus at {CORPUS}"
    assert CLI, "TAVLIN_CLI names no command line"
    run = subprocess.run([CLI, "recognize", "--json", "--module", "tessel", "--jobs", "2"]
                         + [str(p) for p in pictures], capture_output=True, check=False)
    texts = {}
    for line in run.stdout.decode().splitlines():
        record = json.loads(line)
        symbols = record.get("symbols")
        if symbols is None:
            symbols = [record] if record["result"] == 0 else []
        texts[record["file"]] = [s["text"] for s in symbols]
    assert len(texts) == len(pictures)
    return texts


def texts_of(barcodes):
    return [b.text for b in barcodes]


def test_corpus_reads_as_the_command_line_from_paths_arrays_and_pil_images(cli_texts):
    read = 0
    for picture in corpus_pictures():
        expected = cli_texts[str(picture)]
        from_path = tavlin.read_barcodes(picture)
        assert texts_of(from_path) == expected, picture
        with Image.open(picture) as pil:
            pil.load()
            assert texts_of(tavlin.read_barcodes(pil)) == expected, picture
            array = numpy.asarray(pil.convert("RGB"))
        from_array = tavlin.read_barcodes(array)
        assert texts_of(from_array) == expected, picture
        assert [b.corners for b in from_array] == [b.corners for b in from_path], picture
        read += bool(expected)
    assert read > len(corpus_pictures()) // 2


def test_sample_facts():
    (barcode,) = tavlin.read_barcodes(str(SAMPLE))
    assert barcode.text == "Hello, tavlin!"
    assert barcode.bytes == b"Hello, tavlin!"
    assert (barcode.format, barcode.symbology) == ("DataMatrix", "]d1")
    assert barcode.gs1 is False and barcode.eci == [] and barcode.structured_append is None
    assert len(barcode.corners) == 4 and barcode.module == "tessel"
    assert tavlin.read_barcodes(SAMPLE, formats="Aztec") == []


@pytest.mark.parametrize("fmt", ["DataMatrix", "Aztec"])
@pytest.mark.parametrize("text", ["Hello 123", "Grüße ☃ Ωmega", "x" * 300])
def test_written_symbols_read_back(fmt, text):
    picture = tavlin.write_barcode(text, format=fmt, module_size=3, quiet_zone=3)
    assert picture.dtype == numpy.uint8 and picture.ndim == 2
    assert set(numpy.unique(picture)) <= {0, 255}
    (barcode,) = tavlin.read_barcodes(picture)
    assert (barcode.text, barcode.format) == (text, fmt)
    colour = numpy.repeat(picture[:, :, None], 4, axis=2)  # RGBA, and a view with strides
    assert texts_of(tavlin.read_barcodes(colour[::1, ::1, :3])) == [text]


def test_writer_options_reach_the_module():
    compact = tavlin.write_barcode("1", format="aztec", compact=True, module_size=1,
                                   quiet_zone=0)
    full = tavlin.write_barcode("1", format="AZTEC", compact=False, module_size=1, quiet_zone=0)
    assert compact.shape == (15, 15) and full.shape == (19, 19)
    assert tavlin.write_barcode("", format="Aztec", rune=25, module_size=1,
                                quiet_zone=0).shape == (11, 11)
    assert tavlin.write_barcode("1", size="8x48", module_size=1, quiet_zone=0).shape == (8, 48)
    assert tavlin.write_barcode("1", size=(16, 16), mode="C40", module_size=1,
                                quiet_zone=0).shape == (16, 16)
    gs1 = tavlin.write_barcode("(01)09501101530003(10)AB", gs1=True)
    (read,) = tavlin.read_barcodes(gs1)
    assert read.gs1 and read.bytes.startswith(b"0109501101530003") and b"10AB" in read.bytes
    raw = tavlin.write_barcode(b"a\x00b\xff", format="datamatrix")
    assert tavlin.read_barcodes(raw)[0].bytes == b"a\x00b\xff"


@pytest.mark.parametrize("call, cause", [
    (lambda: tavlin.write_barcode("(01)09501101530004", gs1=True), "(01): check digit"),
    (lambda: tavlin.write_barcode("hello", gs1=True), "GS1"),
    (lambda: tavlin.write_barcode("x", format="Aztec", rune=5), "rune"),
    (lambda: tavlin.write_barcode("x", format="Aztec", mode="c40"), "Aztec has no c40"),
    (lambda: tavlin.write_barcode("x", layers=3), "Aztec's"),
    (lambda: tavlin.write_barcode("x", size="9x9"), "no Data Matrix symbol is 9x9"),
    (lambda: tavlin.write_barcode("x", size="big"), "size"),
    (lambda: tavlin.write_barcode("x", mode="qr"), "unknown mode"),
])
def test_writer_refusals_name_the_cause(call, cause):
    with pytest.raises(ValueError, match=re.escape(cause)):
        call()


def writing_cases():
    """The table every front end writes alike (the C++ tests run it on the others)."""
    table = SAMPLE.parents[1] / "test_support" / "data" / "writing_front_ends.tsv"
    cases = []
    for line in table.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            name, symbology, mode, size, gs1, text, refused = (line.split("\t") + [""])[:7]
            text = re.sub(r"\\x([0-9a-fA-F]{2})", lambda m: chr(int(m.group(1), 16)), text)
            cases.append(pytest.param(symbology, mode, size, gs1 == "1", text, refused, id=name))
    return cases


@pytest.mark.parametrize("symbology, mode, size, gs1, text, refused", writing_cases())
def test_writes_as_the_command_line(tmp_path, symbology, mode, size, gs1, text, refused):
    if not CLI:
        pytest.skip("no TAVLIN_CLI")
    png = tmp_path / "cli.png"
    args = [CLI, "encode", "--symbology", symbology, "--module-size", "1", "--quiet-zone", "0",
            "-o", str(png)]
    options = {}
    if symbology == "DataMatrix":
        args += ["--mode", mode, "--size", size]
        options = {"mode": mode, "size": size}
    if gs1:
        args.append("--gs1")
    cli = subprocess.run(args + ["--", text], capture_output=True, text=True)
    if refused:
        assert cli.returncode != 0 and refused in cli.stderr
        with pytest.raises(ValueError, match=re.escape(refused)):
            tavlin.write_barcode(text, format=symbology, gs1=gs1, **options)
        return
    assert cli.returncode == 0, cli.stderr
    ours = tavlin.write_barcode(text, format=symbology, gs1=gs1, module_size=1, quiet_zone=0,
                                **options)
    theirs = numpy.asarray(Image.open(png).convert("L"))
    assert ours.shape == theirs.shape
    assert ((ours < 128) == (theirs < 128)).all()


def test_threads_read_alike():
    pictures = corpus_pictures()[:12] or [SAMPLE]
    alone = [texts_of(tavlin.read_barcodes(p)) for p in pictures]
    together = [None] * len(pictures)

    def work(start):
        for i in range(start, len(pictures), 3):
            together[i] = texts_of(tavlin.read_barcodes(pictures[i]))

    threads = [threading.Thread(target=work, args=(k,)) for k in range(3)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert together == alone


@pytest.mark.parametrize("image, error", [
    (numpy.zeros((10, 10), numpy.float32), TypeError),
    (numpy.zeros((10, 10), numpy.uint16), TypeError),
    (numpy.zeros((0, 10), numpy.uint8), ValueError),
    (numpy.zeros((10, 0, 3), numpy.uint8), ValueError),
    (numpy.zeros((10, 10, 2), numpy.uint8), ValueError),
    (numpy.zeros((2, 10, 10, 3), numpy.uint8), ValueError),
    (numpy.zeros(10, numpy.uint8), ValueError),
    ([[0, 255], [255, 0]], TypeError),
    (None, TypeError),
    (b"\x89PNG", TypeError),
    ("/nonexistent/picture.png", FileNotFoundError),
    (pathlib.Path("/nonexistent/picture.png"), FileNotFoundError),
])
def test_bad_pictures_raise(image, error):
    with pytest.raises(error):
        tavlin.read_barcodes(image)


def _png_claiming(width, height):
    """A PNG signature and header chunk claiming the size, and no pixels."""
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    chunk = b"IHDR" + header
    return (b"\x89PNG\r\n\x1a\n" + struct.pack(">I", len(header)) + chunk
            + struct.pack(">I", zlib.crc32(chunk)))


@pytest.mark.parametrize("name, make, cause", [
    ("fifo.png", lambda p: os.mkfifo(p), "not a regular file"),
    ("empty.png", lambda p: p.write_bytes(b""), "the file is empty"),
    ("notes.png", lambda p: p.write_bytes(b"not a picture at all"), "not a picture in a format"),
    ("cut.png", lambda p: p.write_bytes(_png_claiming(20, 20)), "PNG picture is damaged"),
    ("huge.png", lambda p: p.write_bytes(_png_claiming(60000, 60000)),
     "too large: 60000 x 60000 pixels"),
    ("long.png", lambda p: p.write_bytes(_png_claiming(200_000_000, 1)),
     "too large: 200000000 x 1 pixels"),
])
def test_files_that_do_not_load_name_their_cause(tmp_path, name, make, cause):
    path = tmp_path / name
    make(path)
    # A FIFO must be refused at once, never opened to wait for a writer.
    with pytest.raises(ValueError, match="cannot load the picture file .*" + cause):
        tavlin.read_barcodes(path)


def test_bad_files_and_options_raise(tmp_path):
    not_a_picture = tmp_path / "notes.png"
    not_a_picture.write_bytes(b"not a picture at all")
    with pytest.raises(ValueError):
        tavlin.read_barcodes(not_a_picture)
    with pytest.raises(IsADirectoryError):
        tavlin.read_barcodes(tmp_path)
    with pytest.raises(ValueError):
        tavlin.read_barcodes(SAMPLE, formats="QRCode")
    with pytest.raises(ValueError):
        tavlin.read_barcodes(SAMPLE, module="no_such_module")
    with pytest.raises(ValueError):
        tavlin.read_barcodes(SAMPLE, max_symbols=-1)
    with pytest.raises(TypeError):
        tavlin.write_barcode(12345)
    with pytest.raises(ValueError):
        tavlin.write_barcode("x", format="QRCode")
    with pytest.raises(ValueError):
        tavlin.write_barcode("x" * 5000)
    with pytest.raises(ValueError):
        tavlin.write_barcode("☃", eci=3)
    with pytest.raises(ValueError):
        tavlin.write_barcode("x", module_size=0)
    with pytest.raises(ValueError, match="megapixels"):  # drawn past its buffer once
        tavlin.write_barcode("x" * 600, module_size=100, quiet_zone=100)


def test_max_symbols_keeps_the_first_in_reading_order():
    # A Data Matrix symbol on the left of an Aztec symbol, a row apart from a second Data
    # Matrix symbol below: whichever a module finds first, the limit keeps the reading order's.
    def padded(picture, height, width):
        out = numpy.full((height, width), 255, numpy.uint8)
        out[:picture.shape[0], :picture.shape[1]] = picture
        return out
    left = padded(tavlin.write_barcode("left", module_size=4, quiet_zone=4), 160, 160)
    right = padded(tavlin.write_barcode("right", format="Aztec", module_size=4, quiet_zone=4),
                   160, 160)
    below = padded(tavlin.write_barcode("below", module_size=4, quiet_zone=4), 160, 320)
    sheet = numpy.vstack([numpy.hstack([left, right]), below])
    assert texts_of(tavlin.read_barcodes(sheet)) == ["left", "right", "below"]
    for count in (1, 2):
        assert texts_of(tavlin.read_barcodes(sheet, max_symbols=count)) == \
            ["left", "right", "below"][:count]


def test_barcodes_pickle_whole():
    import pickle
    (barcode,) = tavlin.read_barcodes(SAMPLE)
    again = pickle.loads(pickle.dumps(barcode))
    fields = ("text", "bytes", "format", "symbology", "corners", "gs1", "eci",
              "structured_append", "module")
    assert [getattr(again, f) for f in fields] == [getattr(barcode, f) for f in fields]
    with pytest.raises(Exception):
        tavlin.Barcode.__new__(tavlin.Barcode).__setstate__(("not", "a", "state"))


@pytest.mark.parametrize("call, error, named", [
    (lambda: tavlin.write_barcode("ab\ud800"), ValueError, "data"),
    (lambda: tavlin.write_barcode(None), TypeError, "data"),
    (lambda: tavlin.write_barcode("x", module="\udcff"), ValueError, "module"),
    (lambda: tavlin.read_barcodes(SAMPLE, module="tes\udcffsel"), ValueError, "module"),
    (lambda: tavlin.read_barcodes(SAMPLE, module=7), TypeError, "module"),
])
def test_bad_text_names_the_argument(call, error, named):
    with pytest.raises(error, match=named):
        call()


def test_file_names_that_are_not_utf8_are_read(tmp_path):
    name = tmp_path / os.fsdecode(b"caf\xe9.png")
    name.write_bytes(SAMPLE.read_bytes())
    assert texts_of(tavlin.read_barcodes(name)) == ["Hello, tavlin!"]


def test_a_supervised_reading_reads_alike_and_survives_a_crashing_module(tmp_path):
    assert texts_of(tavlin.read_barcodes(SAMPLE, supervised=True)) == \
        texts_of(tavlin.read_barcodes(SAMPLE))
    # The faulting stand-in module dereferences null on a picture 8 pixels wide. The library
    # takes its working folder once per process: the crash is tried in an interpreter of its
    # own, which must live on to report the error.
    modules = pathlib.Path(os.environ.get("TAVLIN_TEST_MODULE_DIR", "/nonexistent"))
    (tmp_path / "dll").mkdir()
    shutil.copy(modules / "faulty_module.so", tmp_path / "dll")
    shutil.copytree(pathlib.Path(tavlin.__file__).parent / "data", tmp_path / "data")
    script = (
        "import numpy, tavlin\n"
        "white = numpy.full((8, 8), 255, numpy.uint8)\n"
        "for timeout in (10, None):\n"
        "    try:\n"
        "        tavlin.read_barcodes(white, module='faulty_module', supervised=True,\n"
        "                             timeout=timeout)\n"
        "    except tavlin.ModuleError as error:\n"
        "        print(error)\n"
        "print('alive')\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         env=dict(os.environ, TAVLIN_WORKDIR=str(tmp_path)), check=False)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == ["The module failed unexpectedly (code -10)"] * 2 + \
        ["alive"]
