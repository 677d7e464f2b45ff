#include "tavlin/recognize_all.h"

#include <algorithm>
#include <cstring>

#include "tavlin/workflows.h"

namespace tavlin {
namespace {

// Room for the symbols of one picture; a sheet of labels rarely holds more.
constexpr int kResultRoom = 64;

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
            out[x] = static_cast<uint8_t>((71 * row[0] + 707 * row[1] + 222 * row[2] + 500) / 1000);
    }
    return gray;
}

AllSymbolsReport RecognizeAllSymbols(const ModuleTable& modules, int index,
                                     const Picture24& picture, const std::string& lang,
                                     bool tryHarder, int maxSymbols) {
    AllSymbolsReport report;
    const auto recognizeAll =
        modules.LookupFunction<RecognizeAllFn>(index, contract::kRecognizeAll);
    if (recognizeAll == nullptr || picture.Empty())
        return report;
    const std::vector<uint8_t> gray = GrayTopDown(picture);
    const GRAY_PICTURE view{gray.data(), picture.Width, picture.Height, picture.Width};
    const RECOGNIZE_OPTIONS options{sizeof(RECOGNIZE_OPTIONS), 0, tryHarder ? 1 : 0, maxSymbols};
    std::vector<SYMBOL_RESULT> results(kResultRoom);
    for (SYMBOL_RESULT& r : results) {
        r.Size = sizeof r;
        r.Info.Size = sizeof r.Info;
    }
    int answer = contract::kInternalError;
    try {
        answer = recognizeAll(&view, 0, 0, picture.Width, picture.Height, &options, results.data(),
                              kResultRoom);
    } catch (...) {
        answer = contract::kEscapedError;
    }
    if (answer >= 1) {
        report.Result = contract::kSuccess;
        for (int i = 0; i < std::min(answer, kResultRoom); ++i) {
            const SYMBOL_RESULT& r = results[static_cast<size_t>(i)];
            FoundSymbol symbol;
            symbol.Symbology = r.Symbology;
            const int length = std::clamp(r.TextLength, 0, contract::kResultTextSize - 1);
            symbol.Text.assign(r.Text, static_cast<size_t>(length));
            std::copy(std::begin(r.Points), std::end(r.Points), symbol.Corners.begin());
            symbol.Info = r.Info;
            report.Symbols.push_back(std::move(symbol));
        }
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
