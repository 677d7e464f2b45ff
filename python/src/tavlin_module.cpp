// SPDX-License-Identifier: Apache-2.0
// The Python module's native part: the library's reading and writing over buffers, with the
// interpreter lock released while a module reads. Argument checking that Python does better
// (types, paths) lives in tavlin/__init__.py.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tavlin_api/tavlin.h"

namespace py = pybind11;
using namespace tavlin::api;

namespace {

// Any value other than Aztec comes out as "DataMatrix", so a further format needs its own branch
// here. Both the format property and __repr__ take the name from this function.
const char* FormatName(BarcodeFormat format) {
    return format == BarcodeFormat::Aztec ? "Aztec" : "DataMatrix";
}

// A supervised reading whose module crashed or overran the time limit: raised as
// tavlin.ModuleError, which the interpreter survives.
struct ModuleLost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// effort: 1 try harder, -1 fast (one pass), 0 the default. timeoutMs: negative for a reading
// in this process, else supervised with that limit (0: none).
ReadOptions Options(int formats, int effort, int maxSymbols, const std::string& module,
                    const std::string& language, int timeoutMs) {
    ReadOptions options;
    options.Isolation = timeoutMs < 0 ? IsolationMode::InProcess : IsolationMode::Supervised;
    // The clamp keeps the in-process marker from reaching the library as a limit: -1 gives
    // InProcess with TimeoutMs 0, 0 gives Supervised with 0, and 500 gives Supervised with 500.
    options.TimeoutMs = std::max(0, timeoutMs);
    options.Formats = formats;
    // One signed number feeds two flags, so TryHarder and Fast can't both be set; effort 0 leaves
    // both false.
    options.TryHarder = effort > 0;
    options.Fast = effort < 0;
    options.MaxSymbols = maxSymbols;
    options.Module = module;
    options.Language = language;
    return options;
}

// A reading that found nothing is an answer (an empty list); calls that could not be made at
// all are exceptions of the kind Python programs expect.
std::vector<Barcode> Answer(ReadResult result) {
    // Codes without a case reach the default and return whatever barcodes the result holds,
    // possibly none. A new code that should raise in Python needs its own case here.
    switch (result.Code) {
    case kBadArgument:
    case kNoModule:
        throw py::value_error(result.Message);
    case kUnreadableFile:
        throw py::value_error(result.Message);
    case kCrashed:
    case kTimedOut:
        // A crash and a time-out raise the same Python type, so the number added to the message is
        // what tells them apart.
        throw ModuleLost(result.Message + " (code " + std::to_string(result.Code) + ")");
    default:
        // Barcodes is a member, not a local variable, so a plain return would copy the vector. The
        // result was passed by value and can be emptied.
        return std::move(result.Barcodes);
    }
}

// The view points into the array's own memory, without a copy of the pixels. Everything that
// touches Python objects happens before the lock is released, the reading runs without it, and
// Answer runs once it is held again.
std::vector<Barcode> ReadPixels(const py::array_t<uint8_t, py::array::forcecast>& array,
                                int pixelFormat, int formats, int effort, int maxSymbols,
                                const std::string& module, const std::string& language,
                                int timeoutMs) {
    // The caller passes a C-contiguous 2-D or 3-D uint8 array (checked in Python).
    const py::buffer_info info = array.request();
    ImageView view;
    view.Data = static_cast<const uint8_t*>(info.ptr);
    view.Height = static_cast<int>(info.shape[0]);
    view.Width = static_cast<int>(info.shape[1]);
    // The stride is in bytes while the width is in pixels: a contiguous array 100 pixels wide with
    // 3 channels has shape[1] 100 and strides[0] 300.
    view.Stride = static_cast<int>(info.strides[0]);
    // The third dimension isn't looked at here, so pixelFormat has to agree with the number of
    // channels in the array.
    view.Format = static_cast<PixelFormat>(pixelFormat);
    const ReadOptions options = Options(formats, effort, maxSymbols, module, language, timeoutMs);
    // Declared outside the block so that it outlives it. The closing brace takes the lock back,
    // and no Python object may be used before that.
    ReadResult result;
    {
        const py::gil_scoped_release released; // the array stays referenced by the caller
        result = ReadBarcodes(view, options);
    }
    return Answer(std::move(result));
}

// Takes the same steps as ReadPixels, but hands the path to the library, so whatever loading the
// call does also runs without the interpreter lock.
std::vector<Barcode> ReadFile(const std::string& path, int formats, int effort, int maxSymbols,
                              const std::string& module, const std::string& language,
                              int timeoutMs) {
    const ReadOptions options = Options(formats, effort, maxSymbols, module, language, timeoutMs);
    ReadResult result;
    {
        const py::gil_scoped_release released;
        result = ReadBarcodes(path, options);
    }
    return Answer(std::move(result));
}

// Encodes the data to a matrix and renders it, both without the interpreter lock, then copies the
// picture into a new array. A refusal by either step is raised as ValueError, but only after the
// lock is back.
py::array_t<uint8_t> Write(const py::bytes& data, bool raw, int format, int mode, int rows,
                           int columns, int eci, bool gs1, int ecPercent, int layers, int form,
                           int rune, int modulePixels, int quietZone, const std::string& module) {
    WriteOptions options;
    options.Format = static_cast<BarcodeFormat>(format);
    options.Mode = static_cast<WriteMode>(mode);
    options.Rows = rows;
    options.Columns = columns;
    options.Eci = eci;
    options.Gs1 = gs1;
    options.Raw = raw;
    options.EcPercent = ecPercent;
    options.Layers = layers;
    options.Form = form;
    options.Rune = rune;
    options.Module = module;
    // The Python bytes are copied while the lock is still held, because the block below may not
    // touch them. The copy goes by length, so zero bytes inside the data are kept.
    const std::string bytes = data;
    GrayImage image;
    // Carries an encoding error out of the unlocked block; empty means success. That is why an
    // empty library message is replaced by a fixed text below: otherwise the failure would go
    // unnoticed.
    std::string failure;
    {
        const py::gil_scoped_release released;
        const WriteResult matrix = WriteMatrix(bytes, options);
        if (matrix.Code != kOk)
            failure = matrix.Message.empty() ? "the data cannot be written" : matrix.Message;
        else
            image = RenderMatrix(matrix, modulePixels, quietZone);
    }
    if (!failure.empty())
        throw py::value_error(failure);
    // This test has to follow the one for failure, since the image is also empty when encoding
    // failed. Here the matrix was made, so an empty picture means that the rendering refused the
    // sizes.
    if (image.Pixels.empty())
        throw py::value_error("module_size must be 1..100 and quiet_zone 0..100, and the picture "
                              "at most " +
                              std::to_string(kMaxRenderedPixels / 1'000'000) + " megapixels");
    // NumPy shapes put rows first, hence height before width. The flat copy relies on Pixels
    // holding exactly Height times Width bytes, with no padding between rows.
    py::array_t<uint8_t> out({image.Height, image.Width});
    std::copy(image.Pixels.begin(), image.Pixels.end(), out.mutable_data());
    return out;
}

// Builds a new list on each call, so a Python program that changes it doesn't alter the Barcode.
// The pickled state uses the same form.
py::list Corners(const Barcode& b) {
    py::list corners;
    for (const Point& p : b.Corners)
        corners.append(py::make_tuple(p.X, p.Y));
    return corners;
}

// A Barcode as plain values, so that it crosses to other processes (multiprocessing, Dask).
py::tuple BarcodeState(const Barcode& b) {
    // BarcodeFromState reads these values by position, so a change of order or number must be made
    // in both functions, together with the size check. Bytes is wrapped in py::bytes because a
    // plain std::string would be decoded as UTF-8, which arbitrary data can fail. The format
    // crosses as an int, as its enum isn't registered with pybind11 here.
    return py::make_tuple(py::bytes(b.Bytes), b.Text, static_cast<int>(b.Format), b.Symbology,
                          Corners(b), b.Gs1, b.ReaderProgramming, b.Eci, b.SequencePosition,
                          b.SequenceCount, b.FileId, b.Module, b.Page);
}

Barcode BarcodeFromState(const py::tuple& state) {
    // Checked before any index is used, so a tuple of another length is refused as a whole and not
    // half read.
    if (state.size() != 13)
        throw std::runtime_error("not the state of a tavlin.Barcode");
    Barcode b;
    b.Bytes = state[0].cast<std::string>();
    b.Text = state[1].cast<std::string>();
    b.Format = static_cast<BarcodeFormat>(state[2].cast<int>());
    b.Symbology = state[3].cast<std::string>();
    const auto corners = state[4].cast<std::vector<std::pair<int, int>>>();
    // Stops at the shorter of the two, so a pickled list of any length can't write past Corners;
    // surplus pairs are ignored and corners without a pair keep their initial values.
    for (std::size_t i = 0; i < b.Corners.size() && i < corners.size(); ++i)
        b.Corners[i] = {corners[i].first, corners[i].second};
    b.Gs1 = state[5].cast<bool>();
    b.ReaderProgramming = state[6].cast<bool>();
    b.Eci = state[7].cast<std::vector<int>>();
    b.SequencePosition = state[8].cast<int>();
    b.SequenceCount = state[9].cast<int>();
    b.FileId = state[10].cast<int>();
    b.Module = state[11].cast<std::string>();
    b.Page = state[12].cast<int>();
    return b;
}

} // namespace

PYBIND11_MODULE(_tavlin, m) {
    m.doc() = "Native part of the tavlin package; use the functions of tavlin itself.";
    py::class_<Barcode>(m, "Barcode", "One symbol read from a picture.")
        .def_property_readonly(
            "text", [](const Barcode& b) { return b.Text; },
            "The content as text (by the symbol's ECIs, else UTF-8 or ISO/IEC 8859-1).")
        .def_property_readonly(
            "bytes", [](const Barcode& b) { return py::bytes(b.Bytes); },
            "The decoded bytes exactly.")
        .def_property_readonly(
            "format", [](const Barcode& b) { return FormatName(b.Format); },
            "'DataMatrix' or 'Aztec'.")
        .def_property_readonly(
            "symbology", [](const Barcode& b) { return b.Symbology; },
            "Symbology identifier such as ']d1' or ']z0' (may be empty).")
        .def_property_readonly("corners", &Corners,
                               "(x, y) of the top left, top right, bottom right and bottom left "
                               "corner in picture pixels, origin top left.")
        .def_property_readonly(
            "gs1", [](const Barcode& b) { return b.Gs1; }, "True for GS1 data (FNC1 first).")
        .def_property_readonly(
            "eci", [](const Barcode& b) { return b.Eci; }, "ECI designators in data order.")
        .def_property_readonly(
            "structured_append",
            [](const Barcode& b) -> py::object {
                // Position 0 stands for a symbol outside any sequence, in which case the count and
                // file id are not shown either.
                if (b.SequencePosition == 0)
                    return py::none();
                return py::make_tuple(b.SequencePosition, b.SequenceCount, b.FileId);
            },
            "(position, count, file id) of a structured-append symbol, else None.")
        .def_property_readonly(
            "module", [](const Barcode& b) { return b.Module; }, "The module that read it.")
        .def_property_readonly(
            "page", [](const Barcode& b) { return b.Page; },
            "1, 2, ... on the pages of a multi-page file; 0 on a single picture.")
        .def(py::pickle(&BarcodeState, &BarcodeFromState))
        .def("__repr__", [](const Barcode& b) {
            // Python's own repr adds the quotes and escapes the text, so a line break inside it
            // shows as \n and the result stays on one line.
            return "Barcode(format=" + std::string(FormatName(b.Format)) +
                   ", text=" + py::repr(py::str(b.Text)).cast<std::string>() + ")";
        });
    // Makes the ModuleLost thrown by Answer arrive as ModuleError. Its base is RuntimeError, so
    // handlers for that type catch it too; without this line it would arrive as a plain
    // RuntimeError.
    py::register_exception<ModuleLost>(m, "ModuleError", PyExc_RuntimeError);
    // The functions are bound without argument names or defaults, so Python has to pass all
    // arguments by position, in the order of the C++ parameters.
    m.def("read_pixels", &ReadPixels);
    m.def("read_file", &ReadFile);
    m.def("write", &Write);
    m.def("version", [] { return std::string(Version()); });
    m.def("modules", [] { return Modules(); });
    m.def("work_dir", [] { return WorkDir(); });
}
