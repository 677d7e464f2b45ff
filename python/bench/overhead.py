# SPDX-License-Identifier: Apache-2.0
"""Per-call cost of the Python module over the library's own call, on the corpus pictures.

Each picture is read as a uint8 array through tavlin.read_barcodes and through the library's C
entry tvl_read_pixels (ctypes, the same libtavlin the package loads), alternately, several
rounds; the medians per picture are compared.
Usage: V/bin/python python/bench/overhead.py [CORPUS_DIR] [ROUNDS]"""

import ctypes
import pathlib
import statistics
import sys
import time

import numpy
from PIL import Image

import tavlin


class ReadOptions(ctypes.Structure):
    _fields_ = [("formats", ctypes.c_int32), ("try_harder", ctypes.c_int32),
                ("max_symbols", ctypes.c_int32), ("isolation", ctypes.c_int32),
                ("timeout_ms", ctypes.c_int32), ("module", ctypes.c_char_p)]


def main():
    default_corpus = pathlib.Path(__file__).resolve().parents[2] / "corpus"
    corpus = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default_corpus
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    library = ctypes.CDLL(str(pathlib.Path(tavlin.__file__).parent / "libtavlin.so.1"))
    library.tvl_read_pixels.restype = ctypes.c_void_p
    library.tvl_read_pixels.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32,
                                        ctypes.c_int32, ctypes.c_int32,
                                        ctypes.POINTER(ReadOptions)]
    library.tvl_free_read_result.argtypes = [ctypes.c_void_p]
    options = ReadOptions(0, 0, 0, 0, 10000, None)
    arrays = [numpy.ascontiguousarray(numpy.asarray(Image.open(p).convert("L")))
              for folder in ("datamatrix", "aztec") for p in sorted((corpus / folder).glob("*.png"))]
    python_times, native_times = [], []
    for array in arrays:
        py_runs, c_runs = [], []
        for _ in range(rounds):
            start = time.perf_counter()
            tavlin.read_barcodes(array)
            py_runs.append(time.perf_counter() - start)
            start = time.perf_counter()
            result = library.tvl_read_pixels(array.ctypes.data, array.shape[1], array.shape[0],
                                             array.strides[0], 0, ctypes.byref(options))
            library.tvl_free_read_result(result)
            c_runs.append(time.perf_counter() - start)
        python_times.append(statistics.median(py_runs))
        native_times.append(statistics.median(c_runs))
    overhead = [p - c for p, c in zip(python_times, native_times)]
    print(f"pictures {len(arrays)}, rounds {rounds}")
    print(f"library call  median {statistics.median(native_times) * 1e3:.3f} ms, "
          f"total {sum(native_times) * 1e3:.1f} ms")
    print(f"Python call   median {statistics.median(python_times) * 1e3:.3f} ms, "
          f"total {sum(python_times) * 1e3:.1f} ms")
    print(f"overhead per call: median {statistics.median(overhead) * 1e6:.1f} us, "
          f"mean {statistics.mean(overhead) * 1e6:.1f} us "
          f"({100 * sum(overhead) / sum(native_times):.2f} % of the reading time)")


if __name__ == "__main__":
    main()
