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
from typing import Iterable, List, Optional, Union

import numpy

from . import _tavlin
from ._tavlin import Barcode

__all__ = ["Barcode", "read_barcodes", "write_barcode", "modules", "__version__"]
__version__ = _tavlin.version()

_FORMAT_BITS = {"DataMatrix": 1, "Aztec": 2}
_FORMS = {"any": 0, "compact": 1, "full": 2}
# Pixel layouts of the library: gray, RGB, RGBA by the last axis.
_LAYOUT_BY_CHANNELS = {1: 0, 3: 1, 4: 2}
# PIL modes read as gray or colour; every other mode (palettes, LA, ...) as RGBA.
_PIL_MODES = {"1": "L", "I": "L", "I;16": "L", "F": "L", "CMYK": "RGB", "YCbCr": "RGB",
              "LAB": "RGB", "HSV": "RGB"}


def _format_bits(formats: Union[None, str, Iterable[str]]) -> int:
    if formats is None:
        return 0
    names = [formats] if isinstance(formats, str) else list(formats)
    bits = 0
    for name in names:
        if name not in _FORMAT_BITS:
            raise ValueError(f"unknown format {name!r}: 'DataMatrix' or 'Aztec'")
        bits |= _FORMAT_BITS[name]
    return bits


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
                  max_symbols: int = 0, module: Optional[str] = None) -> List[Barcode]:
    """Every symbol of a picture, in reading order (top to bottom, left to right).

    image: a uint8 numpy array (2-D gray, or 3-D with 3 RGB or 4 RGBA channels), a PIL image,
        or the path of a picture file (PNG, BMP, JPEG, TIFF, ... as str or os.PathLike).
    formats: 'DataMatrix', 'Aztec' or a list of them; None reads both.
    try_harder: spend more time on hard pictures.
    max_symbols: stop after this many symbols; 0 reads every one.
    module: the module to read with (e.g. 'tessel'); None takes the settings' active one.

    Returns a list of Barcode (empty when no symbol was found). Raises TypeError or ValueError
    for a picture that cannot be one, FileNotFoundError for a missing file, ValueError for a
    file that is no picture or an unknown module.
    """
    bits = _format_bits(formats)
    if not isinstance(max_symbols, int) or max_symbols < 0:
        raise ValueError("max_symbols must be an int of at least 0")
    module_name = "" if module is None else str(module)
    if isinstance(image, (str, os.PathLike)):
        path = os.fsdecode(os.fspath(image))
        if os.path.isdir(path):
            raise IsADirectoryError(errno.EISDIR, "Is a folder, not a picture", path)
        if not os.path.isfile(path):
            raise FileNotFoundError(errno.ENOENT, "No such file", path)
        return _tavlin.read_file(path, bits, bool(try_harder), max_symbols, module_name)
    pixels, layout = _as_pixels(image)
    return _tavlin.read_pixels(pixels, layout, bits, bool(try_harder), max_symbols, module_name)


def write_barcode(text: str, *, format: str = "DataMatrix", module_size: int = 4,
                  quiet_zone: int = 2, eci: Optional[int] = None, gs1: bool = False,
                  ec_percent: int = 0, layers: int = 0, form: str = "any",
                  module: Optional[str] = None) -> numpy.ndarray:
    """The symbol for text as a gray picture: a 2-D uint8 array, 0 dark and 255 light.

    format: 'DataMatrix' or 'Aztec'. module_size: pixels per module side (1..100);
    quiet_zone: light modules around the symbol (0..100). eci: write the text in that ECI's
    character set under its designator; None writes ISO/IEC 8859-1 when every character fits,
    else UTF-8 under ECI 26. gs1: text is a GS1 element string (GS, chr(29), between fields).
    Aztec only: ec_percent (0 = 23 %), layers (0 = smallest), form 'any', 'compact' or 'full'.

    Raises TypeError for a text that is no str, ValueError when it cannot be written.
    """
    if not isinstance(text, str):
        raise TypeError(f"text must be str, not {type(text).__name__}")
    if format not in _FORMAT_BITS:
        raise ValueError(f"unknown format {format!r}: 'DataMatrix' or 'Aztec'")
    if form not in _FORMS:
        raise ValueError(f"unknown form {form!r}: 'any', 'compact' or 'full'")
    return _tavlin.write(text, _FORMAT_BITS[format], int(module_size), int(quiet_zone),
                         -1 if eci is None else int(eci), bool(gs1), int(ec_percent),
                         int(layers), _FORMS[form], -1, "" if module is None else str(module))


def modules() -> List[str]:
    """The modules the package reads and writes with."""
    return _tavlin.modules()
