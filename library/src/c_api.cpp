// SPDX-License-Identifier: Apache-2.0
// The C API: the C++ calls, their results copied into records the caller frees in one call.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "tavlin_api/tavlin.h"
#include "tavlin_api/tavlin_c.h"

namespace {

using namespace tavlin::api;

// A C result and everything its pointers point into, freed together.
struct ReadHolder {
    // Record's pointers lead into Result and Barcodes, so neither may change once Hold has filled
    // Record.
    tvl_read_result Record{};
    ReadResult Result;
    std::vector<tvl_barcode> Barcodes;
};

struct MatrixHolder {
    tvl_matrix Record{};
    WriteResult Result;
};

// The holders by the address of their record: the C caller hands back only the record.
template <class Holder> class Holders {
  public:
    // The record's address is taken before the holder is moved into the map. Moving a unique_ptr
    // leaves the heap object in place, so that address stays valid as both key and handle until
    // Free.
    auto* Keep(std::unique_ptr<Holder> holder) {
        auto* record = &holder->Record;
        const std::lock_guard lock(mutex);
        held.emplace(record, std::move(holder));
        return record;
    }
    // Erasing the entry destroys the holder with all its strings and arrays. An address that is
    // not in the map, null included, erases nothing.
    template <class Record> void Free(Record* record) {
        const std::lock_guard lock(mutex);
        held.erase(record);
    }
    // The lock ends on return while the pointer lives on, so the record must not be freed while
    // the result is in use.
    template <class Record> const Holder* Find(const Record* record) {
        const std::lock_guard lock(mutex);
        const auto found = held.find(record);
        return found == held.end() ? nullptr : found->second.get();
    }

  private:
    std::mutex mutex;
    std::map<const void*, std::unique_ptr<Holder>> held;
};

Holders<ReadHolder> readHolders;
Holders<MatrixHolder> matrixHolders;

// Null options mean the defaults. The sign of try_harder picks one of two flags: 1 sets TryHarder,
// -1 sets Fast, 0 neither, so both are never set together.
ReadOptions ToOptions(const tvl_read_options* options) {
    const tvl_read_options given = options != nullptr ? *options : tvl_default_read_options();
    ReadOptions out;
    out.Formats = given.formats;
    out.TryHarder = given.try_harder > 0;
    out.Fast = given.try_harder < 0;
    out.MaxSymbols = given.max_symbols;
    out.Isolation =
        given.isolation == TVL_SUPERVISED ? IsolationMode::Supervised : IsolationMode::InProcess;
    out.TimeoutMs = given.timeout_ms;
    if (given.module != nullptr)
        out.Module = given.module;
    if (given.language != nullptr)
        out.Language = given.language;
    return out;
}

// The result moves into the holder before any pointer is taken, because moving a string afterwards
// could leave c_str() pointing at its old storage.
tvl_read_result* Hold(ReadResult result) {
    auto holder = std::make_unique<ReadHolder>();
    holder->Result = std::move(result);
    for (const Barcode& b : holder->Result.Barcodes) {
        tvl_barcode c{};
        c.bytes = b.Bytes.c_str();
        c.bytes_length = b.Bytes.size();
        c.text = b.Text.c_str();
        c.format = static_cast<int32_t>(b.Format);
        // c starts zeroed and at most three characters are copied, so "]d1" fills bytes 0 to 2 and
        // byte 3 stays NUL.
        std::strncpy(c.symbology, b.Symbology.c_str(), sizeof c.symbology - 1);
        // Corner i lands at 2i and 2i + 1: the bottom right one, i = 2, has x at 4 and y at 5.
        for (std::size_t i = 0; i < b.Corners.size(); ++i) {
            c.corners[2 * i] = b.Corners[i].X;
            c.corners[2 * i + 1] = b.Corners[i].Y;
        }
        c.gs1 = b.Gs1;
        c.reader_programming = b.ReaderProgramming;
        c.eci_count = static_cast<int32_t>(b.Eci.size());
        // May be null when eci_count is 0.
        c.eci = b.Eci.data();
        c.sequence_position = b.SequencePosition;
        c.sequence_count = b.SequenceCount;
        c.file_id = b.FileId;
        c.module = b.Module.c_str();
        c.page = b.Page;
        holder->Barcodes.push_back(c);
    }
    holder->Record.code = holder->Result.Code;
    holder->Record.message = holder->Result.Message.c_str();
    holder->Record.count = static_cast<int32_t>(holder->Barcodes.size());
    // Taken only after the loop, since push_back may move the array while it grows.
    holder->Record.barcodes = holder->Barcodes.data();
    return readHolders.Keep(std::move(holder));
}

// No exception crosses into C.
template <class Work> tvl_read_result* ReadGuarded(const Work& work) {
    // Converting the options, reading and building the record all happen inside the try, so an
    // exception from any of them becomes null.
    try {
        return Hold(work());
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// The C API keeps C's own way of naming (its header is a C header).
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

tvl_read_options tvl_default_read_options(void) {
    const ReadOptions defaults;
    // Zeroed first, which leaves try_harder at 0 and both strings null.
    tvl_read_options options{};
    options.formats = defaults.Formats;
    options.max_symbols = defaults.MaxSymbols;
    options.isolation = TVL_IN_PROCESS;
    options.timeout_ms = defaults.TimeoutMs;
    return options; // no module and no language: the active module, English
}

tvl_read_result* tvl_read_pixels(const uint8_t* pixels, int32_t width, int32_t height,
                                 int32_t stride, int32_t pixel_format,
                                 const tvl_read_options* options) {
    return ReadGuarded([&] {
        // Checked before the cast; the test relies on the formats being consecutive, 0 to 4, with
        // the same values in both APIs.
        if (pixel_format < TVL_GRAY8 || pixel_format > TVL_BGRA32) {
            ReadResult bad;
            bad.Code = kBadArgument;
            bad.Message = "unknown pixel format";
            return bad;
        }
        const ImageView view{pixels, width, height, stride, static_cast<PixelFormat>(pixel_format)};
        return ReadBarcodes(view, ToOptions(options));
    });
}

tvl_read_result* tvl_read_file(const char* path, const tvl_read_options* options) {
    // A std::string cannot be built from null, so a null path is passed on as an empty one.
    return ReadGuarded(
        [&] { return ReadBarcodes(std::string(path != nullptr ? path : ""), ToOptions(options)); });
}

void tvl_free_read_result(tvl_read_result* result) {
    readHolders.Free(result);
}

tvl_write_options tvl_default_write_options(void) {
    tvl_write_options options{};
    options.format = TVL_DATA_MATRIX;
    options.mode = TVL_MODE_SMALLEST;
    // Zero would not do as "unset" here: rune 0 is itself a rune that can be written.
    options.eci = -1;
    options.rune = -1;
    return options;
}

tvl_matrix* tvl_write_matrix(const char* text, size_t length, const tvl_write_options* options) {
    try {
        const tvl_write_options given = options != nullptr ? *options : tvl_default_write_options();
        auto holder = std::make_unique<MatrixHolder>();
        // Null with length 0 is accepted as empty text, which a rune needs.
        if (text == nullptr && length != 0) {
            holder->Result.Code = kBadArgument;
            holder->Result.Message = "no text";
        } else {
            WriteOptions write;
            write.Format =
                given.format == TVL_AZTEC ? BarcodeFormat::Aztec : BarcodeFormat::DataMatrix;
            // -1 was the fewest codewords before the modes had names of their own.
            write.Mode = static_cast<WriteMode>(given.mode < 0 ? TVL_MODE_SMALLEST : given.mode);
            write.Rows = given.rows;
            write.Columns = given.columns;
            write.Eci = given.eci;
            write.Gs1 = given.gs1 != 0;
            write.Raw = given.raw != 0;
            write.EcPercent = given.ec_percent;
            write.Layers = given.layers;
            write.Form = given.form;
            write.Rune = given.rune;
            if (given.module != nullptr)
                write.Module = given.module;
            // The mapping above turns every value but TVL_AZTEC into Data Matrix, so without this
            // test a format of 3 would be written as one.
            if (given.format != TVL_DATA_MATRIX && given.format != TVL_AZTEC) {
                holder->Result.Code = kBadArgument;
                holder->Result.Message = "unknown symbology";
            } else {
                holder->Result =
                    WriteMatrix(std::string_view(text != nullptr ? text : "", length), write);
            }
        }
        // Filled last, once Result is final. A refused request gets a record too, with its code
        // and message, and must be freed likewise.
        holder->Record = {holder->Result.Code, holder->Result.Message.c_str(), holder->Result.Rows,
                          holder->Result.Columns, holder->Result.Modules.data()};
        return matrixHolders.Keep(std::move(holder));
    } catch (...) {
        return nullptr;
    }
}

void tvl_free_matrix(tvl_matrix* matrix) {
    matrixHolders.Free(matrix);
}

uint8_t* tvl_render_matrix(const tvl_matrix* matrix, int32_t module_pixels, int32_t quiet_zone,
                           int32_t* width, int32_t* height) {
    // Drawing uses the holder's own Result, found by address: a copied or hand-made tvl_matrix
    // gives null, and edits to the record's fields have no effect.
    const MatrixHolder* holder = matrixHolders.Find(matrix);
    if (holder == nullptr || width == nullptr || height == nullptr)
        return nullptr;
    try {
        const GrayImage image = RenderMatrix(holder->Result, module_pixels, quiet_zone);
        if (image.Pixels.empty())
            return nullptr;
        // The image dies on return, so the caller gets a copy. It comes from new[] and is not kept
        // in a holder, hence its own free function with delete[].
        auto* pixels = new uint8_t[image.Pixels.size()];
        std::memcpy(pixels, image.Pixels.data(), image.Pixels.size());
        *width = image.Width;
        *height = image.Height;
        return pixels;
    } catch (...) {
        return nullptr;
    }
}

void tvl_free_pixels(uint8_t* pixels) {
    delete[] pixels;
}

const char* tvl_version(void) {
    return Version();
}

} // extern "C"
// NOLINTEND(readability-identifier-naming)
