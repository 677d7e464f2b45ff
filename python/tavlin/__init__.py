# SPDX-License-Identifier: Apache-2.0
"""Read and write Data Matrix (ECC200, DMRE) and Aztec symbols.

    >>> import tavlin
    >>> for barcode in tavlin.read_barcodes("label.png"):
    ...     print(barcode.format, barcode.text, barcode.corners)
    >>> picture = tavlin.write_barcode("Hello", format="Aztec")   # numpy uint8 array

Reading releases the interpreter lock, so threads read in parallel. The modules and settings
come from the package's own working folder (set TAVLIN_WORKDIR to use another).
"""

from __future__ import annotations

import errno
import os
from typing import Iterable, List, Optional, Tuple, Union

import numpy

from . import _tavlin
from ._tavlin import Barcode, ModuleError

__all__ = ["Barcode", "ModuleError", "read_barcodes", "write_barcode", "modules", "__version__"]
__version__ = _tavlin.version()

# Symbology and mode names are taken in any letter case.
_FORMAT_BITS = {"datamatrix": 1, "aztec": 2}
_MODES = {"smallest": 0, "ascii": 1, "c40": 2, "text": 3, "x12": 4, "edifact": 5,
          "base256": 6}
# Pixel layouts of the library: gray, RGB, RGBA by the last axis.
_LAYOUT_BY_CHANNELS = {1: 0, 3: 1, 4: 2}
# PIL modes read as gray or colour; every other mode (palettes, LA, ...) as RGBA.
_PIL_MODES = {"1": "L", "I": "L", "I;16": "L", "F": "L", "CMYK": "RGB", "YCbCr": "RGB",
              "LAB": "RGB", "HSV": "RGB"}


def _text_argument(name: str, value: object) -> str:
    """value when it is a str that UTF-8 can carry; TypeError or ValueError naming it else."""
    if not isinstance(value, str):
        raise TypeError(f"{name} must be str, not {type(value).__name__}")
    try:
        value.encode("utf-8")
    except UnicodeEncodeError as error:
        raise ValueError(f"{name} holds a lone surrogate (U+{ord(value[error.start]):04X}) at "
                         f"index {error.start}, which is no character") from None
    return value


def _format_bits(formats: Union[None, str, Iterable[str]]) -> int:
    if formats is None:
        return 0
    names = [formats] if isinstance(formats, str) else list(formats)
    bits = 0
    for name in names:
        bits |= _format_bit(name)
    return bits


def _format_bit(name: object) -> int:
    if not isinstance(name, str) or name.lower() not in _FORMAT_BITS:
        raise ValueError(f"unknown format {name!r}: 'DataMatrix' or 'Aztec'")
    return _FORMAT_BITS[name.lower()]


def _size(size: Union[None, str, Tuple[int, int]]) -> Tuple[int, int]:
    """(rows, columns) of a Data Matrix size given as None, 'auto', '16x48' or (16, 48)."""
    if size is None or (isinstance(size, str) and size.lower() == "auto"):
        return 0, 0
    if isinstance(size, str):
        parts = size.lower().split("x")
        if len(parts) == 2 and all(p.isdigit() for p in parts):
            return int(parts[0]), int(parts[1])
    elif isinstance(size, tuple) and len(size) == 2 and all(isinstance(v, int) for v in size):
        return size
    raise ValueError(f"size {size!r}: 'auto', 'ROWSxCOLUMNS' such as '16x48', or (rows, columns)")


def _as_pixels(image: object) -> tuple:
    """The picture as a C-ordered uint8 array and the library's layout number."""
    if hasattr(image, "mode") and hasattr(image, "convert"):  # a PIL image
        image = numpy.asarray(image if image.mode in ("L", "RGB", "RGBA")
                              else image.convert(_PIL_MODES.get(image.mode, "RGBA")))
    if not isinstance(image, numpy.ndarray):
        raise TypeError(f"expected a numpy array, a PIL image or a path, not {type(image).__name__}")
    if image.dtype != numpy.uint8:
        raise TypeError(f"expected a uint8 array, not {image.dtype}")
    if image.ndim == 3:
        channels = image.shape[2]
        if channels not in _LAYOUT_BY_CHANNELS:
            raise ValueError(f"expected 1, 3 or 4 channels, not {channels}")
        layout = _LAYOUT_BY_CHANNELS[channels]
        if channels == 1:
            image = image[:, :, 0]
    elif image.ndim == 2:
        layout = 0
    else:
        raise ValueError(f"expected a 2-D gray or 3-D colour array, not {image.ndim}-D")
    if image.shape[0] == 0 or image.shape[1] == 0:
        raise ValueError("the picture is empty")
    # Rows may be apart by any stride, but the pixels of a row must lie side by side.
    if image.strides[-1] != 1 or (image.ndim == 3 and image.strides[1] != image.shape[2]) \
            or image.strides[0] <= 0:
        image = numpy.ascontiguousarray(image)
    return image, layout


def read_barcodes(image: Union[numpy.ndarray, "os.PathLike[str]", str, object], *,
                  formats: Union[None, str, Iterable[str]] = None, try_harder: bool = False,
                  fast: bool = False, max_symbols: int = 0, module: Optional[str] = None,
                  language: str = "en", supervised: bool = False,
                  timeout: Optional[float] = 10.0) -> List[Barcode]:
    """Every symbol of a picture, in reading order (top to bottom, left to right).

    image: a uint8 numpy array (2-D gray, or 3-D with 3 RGB or 4 RGBA channels), a PIL image,
        or the path of a picture file (PNG, BMP, JPEG, TIFF, ... as str or os.PathLike).
    formats: 'DataMatrix', 'Aztec' or a list of them; None reads both.
    try_harder: spend more time on hard pictures (further preparations when the first fails).
    fast: one pass only, for the module reading every symbol; try_harder wins over it.
    max_symbols: the first this many symbols in reading order; 0 reads every one.
    module: the module to read with (e.g. 'tessel'); None takes the settings' active one.
    language: 'en' or 'ru', of the messages of errors raised.
    supervised: read in a worker process of its own, so that a module that crashes or never
        returns costs only this call (ModuleError) and never the interpreter; slower by the
        worker's start.
    timeout: seconds a supervised reading may take (per page, and for the whole file); None or
        0 for no limit.

    Returns a list of Barcode (empty when no symbol was found), every page of a multi-page
    TIFF in turn (Barcode.page); a photograph is read as its EXIF orientation shows it. Raises TypeError or ValueError
    for a picture that cannot be one, FileNotFoundError for a missing file, ValueError with the
    cause for a file that does not load (not a regular file, too large, damaged, an unknown
    format) or an unknown module, ModuleError (a RuntimeError) when a supervised reading's
    module crashed or overran the time limit.
    """
    bits = _format_bits(formats)
    if not isinstance(max_symbols, int) or max_symbols < 0:
        raise ValueError("max_symbols must be an int of at least 0")
    module_name = "" if module is None else _text_argument("module", module)
    if language not in ("en", "ru"):
        raise ValueError(f"unknown language {language!r}: 'en' or 'ru'")
    effort = 1 if try_harder else (-1 if fast else 0)
    if timeout is not None and (not isinstance(timeout, (int, float)) or timeout < 0):
        raise ValueError("timeout must be None or a number of seconds of at least 0")
    # The native part takes milliseconds: negative reads in this process.
    timeout_ms = -1 if not supervised else min(int((timeout or 0) * 1000), 2**31 - 1)
    if isinstance(image, (str, os.PathLike)):
        path = os.fsdecode(os.fspath(image))
        if os.path.isdir(path):
            raise IsADirectoryError(errno.EISDIR, "Is a folder, not a picture", path)
        if not os.path.exists(path):
            raise FileNotFoundError(errno.ENOENT, "No such file", path)
        # Anything else that does not load (a FIFO, a device, a damaged or too large picture)
        # is refused by the reader with its cause, as a ValueError.
        # The name's bytes as the system has them: names need not be UTF-8.
        return _tavlin.read_file(os.fsencode(path), bits, effort, max_symbols, module_name,
                                 language, timeout_ms)
    pixels, layout = _as_pixels(image)
    return _tavlin.read_pixels(pixels, layout, bits, effort, max_symbols, module_name, language,
                               timeout_ms)


def write_barcode(data: Union[str, bytes], *, format: str = "DataMatrix",
                  mode: str = "smallest", size: Union[None, str, Tuple[int, int]] = None,
                  gs1: bool = False, eci: Optional[int] = None, ec_percent: int = 0,
                  layers: int = 0, compact: Optional[bool] = None, rune: Optional[int] = None,
                  module_size: int = 4, quiet_zone: int = 2,
                  module: Optional[str] = None) -> numpy.ndarray:
    """The symbol for data as a gray picture: a 2-D uint8 array, 0 dark and 255 light.

    data: a str is written as the command line writes a text: ISO/IEC 8859-1 when every
        character fits, else UTF-8 under ECI 26 (or in eci's character set under it); bytes
        are written as they are.
    format: 'DataMatrix' or 'Aztec', in any letter case.
    Data Matrix only: mode 'smallest' (fewest codewords), 'ascii', 'c40', 'text', 'x12',
        'edifact' or 'base256'; size None or 'auto' for the smallest, else 'ROWSxCOLUMNS'
        ('16x16', '8x48' DMRE) or (rows, columns).
    gs1: data is a GS1 element string, '(01)09501101530003(10)AB' or with GS (chr(29))
        separators; malformed elements are refused, named.
    Aztec only: ec_percent (5..90; 0 = 23 %), layers (0 = fewest), compact (None either,
        True compact only, False full-range only), rune (0..255, with empty data).
    module_size: pixels per module side (1..100); quiet_zone: light modules around (0..100).

    Raises TypeError for data that is neither str nor bytes, ValueError naming the cause when
    the options contradict each other or the data cannot be written.
    """
    if isinstance(data, str):
        try:
            payload, raw = data.encode("utf-8"), False
        except UnicodeEncodeError as error:
            raise ValueError(f"data is no valid text: {error}") from None
    elif isinstance(data, (bytes, bytearray, memoryview)):
        payload, raw = bytes(data), True
    else:
        raise TypeError(f"data must be str or bytes, not {type(data).__name__}")
    if not isinstance(mode, str) or mode.lower() not in _MODES:
        raise ValueError(f"unknown mode {mode!r}: one of {', '.join(_MODES)}")
    rows, columns = _size(size)
    form = 0 if compact is None else (1 if compact else 2)
    return _tavlin.write(payload, raw, _format_bit(format), _MODES[mode.lower()], rows, columns,
                         -1 if eci is None else int(eci), bool(gs1), int(ec_percent),
                         int(layers), form, -1 if rune is None else int(rune), int(module_size),
                         int(quiet_zone),
                         "" if module is None else _text_argument("module", module))


def modules() -> List[str]:
    """The modules the package reads and writes with."""
    return _tavlin.modules()
