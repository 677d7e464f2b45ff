// SPDX-License-Identifier: Apache-2.0
// Reading and writing Data Matrix (ECC200, DMRE) and Aztec symbols from a program of one's own.
//
// The library loads the symbology modules of its working folder once, on the first call, and
// is safe to call from several threads at once. By default a module reads in the calling
// process (fastest); with IsolationMode::Supervised the reading runs in a worker process
// (tavlin-worker, started afresh for the call and safe from any thread), so that a module that
// faults or hangs costs only that call (result kCrashed or kTimedOut) — at the price of
// starting the worker and its modules per call (see ReadFiles for many files at once).
//
//     tavlin::api::ReadOptions options;            // every symbology, the settings' module
//     const auto result = tavlin::api::ReadBarcodes("label.png", options);
//     for (const tavlin::api::Barcode& b : result.Barcodes)
//         std::cout << b.Symbology << ' ' << b.Text << '\n';
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#define TAVLIN_API_EXPORT __attribute__((visibility("default")))

namespace tavlin::api {

// Result codes of a call (a module's own failure codes, 2 and above, are passed on as well).
inline constexpr int kOk = 0;
inline constexpr int kNotFound = -1;       // no module found a symbol
inline constexpr int kBadArgument = -2;    // a null pointer, a size or format that cannot be
inline constexpr int kUnreadableFile = -3; // the file is missing or no picture we decode
inline constexpr int kNoModule = -4;       // no module loaded, or none by the asked name
inline constexpr int kCrashed = -10;  // the module failed unexpectedly (a supervised worker died)
inline constexpr int kTimedOut = -11; // a supervised worker overran its time limit

// RenderMatrix's largest picture, width times height: what the reader itself takes.
inline constexpr long long kMaxRenderedPixels = 200'000'000;

enum class PixelFormat : int {
    Gray8 = 0, // one byte per pixel
    Rgb24 = 1,
    Rgba32 = 2,
    Bgr24 = 3,
    Bgra32 = 4,
};

// Pixels the caller lends for one call: Height rows, the top one first, Stride bytes apart.
struct ImageView {
    const std::uint8_t* Data = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0; // 0: Width times the bytes of a pixel
    PixelFormat Format = PixelFormat::Gray8;
};

// Bits of ReadOptions::Formats and the value of Barcode::Format.
enum class BarcodeFormat : int { DataMatrix = 1, Aztec = 2 };
inline constexpr int kAllFormats = 0;

enum class IsolationMode : int { InProcess = 0, Supervised = 1 };

struct ReadOptions {
    int Formats = kAllFormats; // BarcodeFormat bits; 0: every symbology
    // The effort, as the command line's --try-harder and --fast: TryHarder sweeps further
    // preparations (thresholds, inversion, the mirror image, ...) when the first fails; Fast
    // asks a module reading every symbol for one pass. TryHarder wins when both are set.
    bool TryHarder = false;
    bool Fast = false;
    int MaxSymbols = 0; // 0: every symbol found
    std::string Module; // module file stem ("tessel"); empty: the settings' active module
    IsolationMode Isolation = IsolationMode::InProcess;
    int TimeoutMs = 10000;       // Supervised only, of each page and of the file; 0: no limit
    std::string Language = "en"; // of ReadResult::Message: "en" or "ru"
};

struct Point {
    int X = 0;
    int Y = 0;
};

struct Barcode {
    std::string Bytes; // decoded bytes exactly (may hold NUL)
    std::string Text;  // the bytes as UTF-8 text by the program's display rule
    BarcodeFormat Format = BarcodeFormat::DataMatrix;
    std::string Symbology; // identifier: "]d1" ... Data Matrix, "]z0" ... Aztec; may be empty
    // Picture pixels, origin top left: the symbol's top left, top right, bottom right and
    // bottom left as read.
    std::array<Point, 4> Corners{};
    bool Gs1 = false;
    bool ReaderProgramming = false;
    std::vector<int> Eci;     // ECI designators in data order
    int SequencePosition = 0; // structured append 1..16; 0 when not part of a sequence
    int SequenceCount = 0;
    int FileId = 0;
    std::string Module; // stem of the module that read it
    int Page = 0;       // 1, 2, ... on the pages of a multi-page file; 0 on a single picture
};

// Every symbol of every page of a file; when none was read, why not for the first page that
// was not.
struct ReadResult {
    int Code = kNotFound; // kOk when at least one symbol was read
    std::string Message;  // why not, in ReadOptions::Language (UTF-8); empty on success
    std::vector<Barcode> Barcodes;
};

TAVLIN_API_EXPORT ReadResult ReadBarcodes(const ImageView& image, const ReadOptions& options = {});
TAVLIN_API_EXPORT ReadResult ReadBarcodes(const std::string& path, const ReadOptions& options = {});

// Many files on jobs supervised worker processes (0: one per core), each file limited by
// options.TimeoutMs; results in the order of paths. options.Isolation is not consulted.
TAVLIN_API_EXPORT std::vector<ReadResult> ReadFiles(const std::vector<std::string>& paths,
                                                    const ReadOptions& options = {}, int jobs = 0);

// Data Matrix encodation schemes; Smallest mixes them for the fewest codewords.
enum class WriteMode : int { Smallest = 0, Ascii, C40, Text, X12, Edifact, Base256 };

// What the writer is asked for. Options that contradict each other or do nothing for the
// symbology (a mode or size for Aztec, layers for Data Matrix, a rune with a text) are refused.
struct WriteOptions {
    BarcodeFormat Format = BarcodeFormat::DataMatrix;
    WriteMode Mode = WriteMode::Smallest; // Data Matrix only
    int Rows = 0;       // Data Matrix: rows x columns of a square, rectangular or DMRE size;
    int Columns = 0;    // 0 x 0 for the smallest that holds the data
    int Eci = -1;       // -1: ISO/IEC 8859-1 when the text fits, else UTF-8 under ECI 26
    bool Gs1 = false;   // the text is a GS1 element string, "(01)09501101530003(10)AB" or
                        // with GS (29) separators; checked before it is written
    bool Raw = false;   // the text holds bytes, written as they are
    int EcPercent = 0;  // Aztec: check-word share in percent, 5..90; 0: 23
    int Layers = 0;     // Aztec: fixed layer count; 0: smallest
    int Form = 0;       // Aztec: 0 either, 1 compact only, 2 full-range only
    int Rune = -1;      // Aztec: 0..255 writes that rune (give no text with it)
    std::string Module; // empty: the active module when it writes, else the first that does
};

struct WriteResult {
    int Code = kNotFound;
    std::string Message;
    int Rows = 0;
    int Columns = 0;
    std::vector<std::uint8_t> Modules; // Rows x Columns, row 0 at the top: 1 dark, 0 light
};

struct GrayImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels; // top row first, 0 black, 255 white
};

// The symbol of a UTF-8 text (bytes of any value with options.Raw), as the command line writes
// it. Code kBadArgument with the reason for a refused request (a malformed GS1 string names
// the element); a module's code when the data cannot be written as asked.
TAVLIN_API_EXPORT WriteResult WriteMatrix(std::string_view utf8, const WriteOptions& options = {});

// The matrix drawn with modulePixels per module side and quietZone light modules around it;
// empty when the matrix is empty, the sizes are out of range (1..100 and 0..100) or the
// picture would have more than 200 megapixels (kMaxRenderedPixels).
TAVLIN_API_EXPORT GrayImage RenderMatrix(const WriteResult& matrix, int modulePixels = 4,
                                         int quietZone = 2);

// The working folder in use (modules in dll/, settings in data/), found on the first call:
// $TAVLIN_WORKDIR, else the library's own folder when it holds dll/ (the build tree), else
// the folder tavlin/ beside the library (an installed system).
TAVLIN_API_EXPORT std::string WorkDir();

// Stems of the modules loaded from the working folder, in table order.
TAVLIN_API_EXPORT std::vector<std::string> Modules();

TAVLIN_API_EXPORT const char* Version();

} // namespace tavlin::api
