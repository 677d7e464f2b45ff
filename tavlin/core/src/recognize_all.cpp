// SPDX-License-Identifier: Apache-2.0
#include "tavlin/recognize_all.h"

#include <algorithm>
#include <cstring>

#include "tavlin/reading_order.h"
#include "tavlin/workflows.h"

namespace tavlin {
namespace {

// Room for the symbols of one picture; a sheet of labels rarely holds more.
constexpr int kResultRoom = 64;

// Room asked for first. Each record is more than a page, and a fresh page costs a fault:
// most pictures hold one symbol, so a reading starts with little room and takes the full room
// only once a picture fills it (read again then), keeping it for the thread's later readings.
constexpr int kFirstRoom = 4;

// The records a module fills, kept per thread from one call to the next, with at least `room`
// of them. Only the records a call reports are read back, so what an earlier call left in
// them does no harm.
std::vector<SYMBOL_RESULT>& ResultRecords(int room) {
    thread_local std::vector<SYMBOL_RESULT> records;
    const size_t wanted = static_cast<size_t>(room);
    if (records.size() < wanted) {
        const size_t had = records.size();
        records.resize(wanted);
        for (size_t i = had; i < wanted; ++i) {
            records[i].Size = sizeof(SYMBOL_RESULT);
            records[i].Info.Size = sizeof(SYMBOL_INFO);
        }
    }
    return records;
}

FoundSymbol FoundOf(const SYMBOL_RESULT& r) {
    FoundSymbol symbol;
    symbol.Symbology = r.Symbology;
    const int length = std::clamp(r.TextLength, 0, contract::kResultTextSize - 1);
    symbol.Text.assign(r.Text, static_cast<size_t>(length));
    std::copy(std::begin(r.Points), std::end(r.Points), symbol.Corners.begin());
    symbol.Info = r.Info;
    return symbol;
}

// The symbols in reading order, the first maxSymbols of them when maxSymbols > 0.
void KeepInReadingOrder(std::vector<FoundSymbol>& symbols, int maxSymbols) {
    std::vector<SymbolCorners> corners;
    corners.reserve(symbols.size());
    for (const FoundSymbol& symbol : symbols)
        corners.push_back(symbol.Corners);
    std::vector<FoundSymbol> ordered;
    for (const std::size_t i : ReadingOrder(corners))
        ordered.push_back(std::move(symbols[i]));
    if (maxSymbols > 0 && ordered.size() > static_cast<size_t>(maxSymbols))
        ordered.resize(static_cast<size_t>(maxSymbols));
    symbols = std::move(ordered);
}

} // namespace

bool ReadsAllSymbols(const ModuleTable& modules, int index) {
    return modules.Lookup(index, contract::kRecognizeAll) != nullptr;
}

std::vector<uint8_t> GrayTopDown(const Picture24& picture) {
    std::vector<uint8_t> gray(static_cast<size_t>(picture.Width) * picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
        // The picture holds its bottom row first.
        const unsigned char* row = picture.Pixel(0, picture.Height - 1 - y);
        uint8_t* out = gray.data() + static_cast<size_t>(y) * picture.Width;
        for (int x = 0; x < picture.Width; ++x, row += 3)
            out[x] = GrayLevel(row[0], row[1], row[2]);
    }
    return gray;
}

std::vector<uint8_t> GrayTopDown(const lisomat::IMG& gray) {
    if (gray.Valid != 1 || gray.Gray != 1 || gray.Data == nullptr || gray.Width <= 0 ||
        gray.Height <= 0)
        return {};
    std::vector<uint8_t> out(static_cast<size_t>(gray.Width) * gray.Height);
    for (int y = 0; y < gray.Height; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * gray.Width,
                    gray.Data + static_cast<std::ptrdiff_t>(gray.Height - 1 - y) * gray.LineBytes,
                    static_cast<size_t>(gray.Width));
    return out;
}

AllSymbolsReport RecognizeAllSymbols(const ModuleTable& modules, int index,
                                     const Picture24& picture, const std::string& lang,
                                     bool tryHarder, int maxSymbols) {
    if (picture.Empty() || !ReadsAllSymbols(modules, index))
        return {};
    const std::vector<uint8_t> gray = GrayTopDown(picture);
    const GRAY_PICTURE view{gray.data(), picture.Width, picture.Height, picture.Width};
    return RecognizeAllSymbols(modules, index, view, lang, tryHarder, maxSymbols, 0);
}

AllSymbolsReport RecognizeAllSymbols(const ModuleTable& modules, int index,
                                     const GRAY_PICTURE& view, const std::string& lang, int effort,
                                     int maxSymbols, int symbologies) {
    AllSymbolsReport report;
    const auto recognizeAll =
        modules.LookupFunction<RecognizeAllFn>(index, contract::kRecognizeAll);
    if (recognizeAll == nullptr || view.Pixels == nullptr || view.Width <= 0 || view.Height <= 0)
        return report;
    // The module reads every symbol it finds: which come first is the reading order's to say,
    // not the order the module happened to find them in, so the limit is applied after sorting.
    const RECOGNIZE_OPTIONS options{sizeof(RECOGNIZE_OPTIONS), symbologies, effort, 0};
    const int limit = kResultRoom;
    int room = std::min(limit, kFirstRoom);
    int answer = contract::kInternalError;
    std::vector<SYMBOL_RESULT>* results = nullptr;
    for (;;) {
        results = &ResultRecords(room);
        room = std::min(limit, static_cast<int>(results->size()));
        try {
            answer =
                recognizeAll(&view, 0, 0, view.Width, view.Height, &options, results->data(), room);
        } catch (...) {
            answer = contract::kEscapedError;
        }
        // A full array may have left symbols out: the reading stops once it has room's worth.
        if (answer < room || room == limit)
            break;
        room = limit;
    }
    if (answer >= 1) {
        report.Result = contract::kSuccess;
        for (int i = 0; i < std::min(answer, room); ++i)
            report.Symbols.push_back(FoundOf((*results)[static_cast<size_t>(i)]));
        KeepInReadingOrder(report.Symbols, maxSymbols);
        return report;
    }
    // Failures come negated (so as not to read as counts); ErrorsInfo takes the code. A failure
    // that escaped the module is the program's own code, not a negated one.
    report.Result = answer <= -2 && answer != contract::kEscapedError ? -answer : answer;
    if (const auto errorsInfo = modules.LookupFunction<ErrorsInfoFn>(index, contract::kErrorsInfo);
        errorsInfo != nullptr && report.Result != contract::kEscapedError) {
        char message[contract::kMessageSize] = {};
        errorsInfo(report.Result, ModuleLanguage(lang), message);
        report.ModuleMessage = message;
    }
    return report;
}

} // namespace tavlin
