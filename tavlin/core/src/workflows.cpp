// SPDX-License-Identifier: Apache-2.0
#include "tavlin/workflows.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "tavlin/module_task.h"
#include "tavlin/text_encoding.h"

namespace tavlin {
namespace {

// Runs the reading and encoding jobs on top of the loaded modules and collects what they offer for
// the choice lists. A reading is planned first, which fixes the call and the module, and
// RunReading then prepares the picture, hands a task to the caller's ModuleCaller and turns the
// answer into a report. Encoding calls the module's export directly, with a buffer sized
// beforehand, and checks the returned picture before using it. Only active modules take part in
// these jobs, and outcomes travel in the reports.
constexpr std::size_t kMinSymbolBuffer = 2000000;
// 256 MiB, the upper limit for the buffer of one symbol.
constexpr std::size_t kMaxSymbolBuffer = std::size_t{256} << 20;
// The largest symbol any module draws (Aztec, 32 layers: 151 x 151) and a one-module quiet
// zone; Data Matrix symbols stop at 144 x 144.
constexpr int kLargestSymbolModules = contract::kLargestSymbolSide + 2;
constexpr int kMaxListEntries = 1000; // a module announcing more is not believed

// An export counts only if its module is active; a loaded but inactive module has no say in how a
// reading is planned.
bool AnyActiveExports(const ModuleTable& modules, const char* exportName) {
    for (int i = 0; i < modules.ModuleCount; ++i)
        if (modules.IsActive(i) && modules.Lookup(i, exportName) != nullptr)
            return true;
    return false;
}

void DrawOutline(lisomat::IMG display, const std::array<int, contract::kCornerCount>& c) {
    for (int k = 0; k < 4; ++k) {
        // The corners are x, y pairs, so corner k sits at 2k and 2k + 1. The remainder closes the
        // outline: after corner 3 comes corner 0.
        const int next = (k + 1) % 4;
        lisomat::DrawLine(display, c[2 * k], c[2 * k + 1], c[2 * next], c[2 * next + 1], 0, 0, 255);
    }
}

// The plan of a reading: the first active module that has the export.
ReadingPlan PlanReading(const ModuleTable& modules, const char* exportName, ModuleCall call) {
    ReadingPlan plan;
    // The loop ends as soon as Call is set, so table order decides between several candidates. If
    // none has the export, Call stays empty and RunReading makes no module call.
    for (int i = 0; i < modules.ModuleCount && !plan.Call; ++i)
        if (modules.IsActive(i) && modules.Lookup(i, exportName) != nullptr) {
            plan.Call = call;
            plan.Module = modules.ModuleNames[i];
        }
    return plan;
}

ModuleTask ReadingTask(const ReadingPlan& plan, PreparedImage& prepared, const std::string& lang) {
    // Call is dereferenced without a check, so a task may be built only from a plan that found a
    // module.
    if (*plan.Call == ModuleCall::RecognizeOldFormat) // the captured picture, whole
        return ImageTask(*plan.Call, plan.Module, lang, prepared.RawImg.View());
    return ImageTask(*plan.Call, plan.Module, lang, prepared.GrayImg.Get());
}

void TakeAnswer(const AllSymbolsReport& answer, ReadingReport& report) {
    // The result and the module's message are taken over even on failure, so the caller can show
    // why nothing was read. Text, corners and info stay at their defaults then.
    report.Result = answer.Result;
    report.ModuleMessage = answer.ModuleMessage;
    if (answer.Result != contract::kSuccess || answer.Symbols.empty())
        return;
    // A reading reports one symbol; further ones in the answer are ignored.
    const FoundSymbol& symbol = answer.Symbols.front();
    report.Text = symbol.Text;
    report.Corners = symbol.Corners;
    // The info is accepted only when its Size field equals this build's SYMBOL_INFO. Any other
    // value means it was not filled in with this layout, and its fields must not be read.
    if (symbol.Info.Size == static_cast<int32_t>(sizeof(SYMBOL_INFO)))
        report.Info = symbol.Info;
}

} // namespace

int ModuleLanguage(const std::string& lang) {
    // Just the first two letters count, in lower case: "ru" and "ru_RU.UTF-8" give Russian, while
    // an empty string or "RU" gives English.
    return lang.rfind("ru", 0) == 0 ? contract::kLanguageRussian : contract::kLanguageEnglish;
}

ReadingPlan PlanRecognition(const ModuleTable& modules, bool withSymbolInfo) {
    // The old format has precedence over withSymbolInfo: once an active module announces it, the
    // call is RecognizeOldFormat and the flag has no effect.
    if (AnyActiveExports(modules, contract::kOldFormat))
        return PlanReading(modules, contract::kRecognize, ModuleCall::RecognizeOldFormat);
    return PlanReading(modules, contract::kRecognize,
                       withSymbolInfo ? ModuleCall::RecognizeEx : ModuleCall::Recognize);
}

ReadingPlan PlanDecoding(const ModuleTable& modules) {
    return PlanReading(modules, contract::kDecode, ModuleCall::Decode);
}

ReadingReport RunReading(const ReadingPlan& plan, const Picture24& source,
                         const PrepareOptions& options, SizeLimits limits, const std::string& lang,
                         const ModuleCaller& call) {
    ReadingReport report;
    // The two early returns leave distinct traces: Prepared stays false when the picture cannot be
    // prepared, while TooLarge is set when it was prepared but exceeds the limits. No module is
    // called in either case.
    std::optional<PreparedImage> prepared = PrepareImage(source, options);
    if (!prepared)
        return report;
    report.Prepared = true;
    if (ExceedsMaxSize(prepared->GrayImg.Get(), limits.MaxCodeX, limits.MaxCodeY)) {
        report.TooLarge = true;
        return report;
    }
    // Must be made while the prepared picture still exists, as it is released before the outline
    // is drawn. The outline goes on this 24-bit picture.
    LibraryImage display(lisomat::Img8To24(prepared->GrayImg.Get()));
    // The module gets a copy of the picture of its own, which it changes and releases.
    if (plan.Call)
        TakeAnswer(call(ReadingTask(plan, *prepared, lang)), report);
    // Nothing below needs the prepared picture, so its memory is given back before the display
    // picture is converted.
    prepared.reset();
    // A Decode answer gets neither an outline nor file corners, even when it succeeds.
    const bool recognized = report.Result == contract::kSuccess && plan.Call != ModuleCall::Decode;
    if (recognized && display.HasPixels())
        DrawOutline(display.Get(), report.Corners);
    if (recognized) {
        // An old-format module reads the captured picture, the others the prepared one.
        const int scale = options.Zoom && plan.Call != ModuleCall::RecognizeOldFormat ? 2 : 1;
        report.FileCorners = CornersInFile(report.Corners, scale, source.Height);
    }
    report.Display = Picture24::FromImg(display.Get());
    return report;
}

ReadingReport RunRecognition(const ModuleTable& modules, const Picture24& source,
                             const PrepareOptions& options, SizeLimits limits,
                             const std::string& lang, const ModuleCaller& call,
                             bool withSymbolInfo) {
    return RunReading(PlanRecognition(modules, withSymbolInfo), source, options, limits, lang,
                      call);
}

ReadingReport RunDecoding(const ModuleTable& modules, const Picture24& source,
                          const PrepareOptions& options, SizeLimits limits, const std::string& lang,
                          const ModuleCaller& call) {
    return RunReading(PlanDecoding(modules), source, options, limits, lang, call);
}

// Bytes for the largest symbol at this module size, one byte per pixel with rows padded to a
// multiple of four. An edge of 1530 pixels gives rows of 1532 and 1532 * 1530 = 2343960 bytes; an
// edge of 765 needs only 768 * 765 = 587520 and gets the minimum of 2000000. 0 means that no
// buffer is allowed.
std::size_t SymbolBufferBytes(int moduleSize) {
    if (moduleSize <= 0)
        return kMinSymbolBuffer;
    // Multiplied as long long, since a large moduleSize would overflow an int.
    const long long edge = static_cast<long long>(kLargestSymbolModules) * moduleSize;
    // Keeps the product below far inside the range of long long; sizes this large would exceed the
    // limit anyway.
    if (edge > 1000000)
        return 0;
    // Adding 3 before the whole-number division rounds the row length up to the next multiple of
    // four. An edge of 16384 comes to exactly 256 MiB and still passes, one pixel more does not.
    const long long bytes = (edge + 3) / 4 * 4 * edge;
    if (static_cast<unsigned long long>(bytes) > kMaxSymbolBuffer)
        return 0;
    return std::max(kMinSymbolBuffer, static_cast<std::size_t>(bytes));
}

std::string EncodeTextBytes(const ModuleTable& modules, std::string_view utf8) {
    // Stops at the first active module that encodes, the same choice RunEncoding makes, so the
    // bytes suit the module that will receive them. That module gets UTF-8 as it is if it also
    // exports kEncodeUtf8, else the symbol bytes.
    for (int i = 0; i < modules.ModuleCount; ++i)
        if (modules.IsActive(i) && modules.Lookup(i, contract::kEncode) != nullptr)
            return modules.Lookup(i, contract::kEncodeUtf8) != nullptr ? std::string(utf8)
                                                                       : Utf8ToSymbolBytes(utf8);
    return Utf8ToSymbolBytes(utf8);
}

EncodeReport RunEncoding(const ModuleTable& modules, const std::string& textBytes, int moduleSize,
                         int codeIndex, int modeIndex, int sizeIndex) {
    EncodeReport report;
    EncodeFn encode = nullptr;
    for (int i = 0; i < modules.ModuleCount && encode == nullptr; ++i)
        if (modules.IsActive(i))
            encode = modules.LookupFunction<EncodeFn>(i, contract::kEncode);
    // Called stays false here, which tells a missing encoder apart from one that was called and
    // failed.
    if (encode == nullptr)
        return report;
    report.Called = true;
    const std::size_t bufferBytes = SymbolBufferBytes(moduleSize);
    if (bufferBytes == 0)
        return report; // no buffer can hold such a symbol: a failure like any other
    // Filled with 255 beforehand, so pixels the module does not write have a defined value.
    std::vector<unsigned char> buffer(bufferBytes, 255);
    lisomat::IMG symbol;
    // The module draws into this buffer, which must outlive each use of symbol.
    symbol.Data = buffer.data();
    report.Result = encode(textBytes.c_str(), &symbol, moduleSize, codeIndex, modeIndex, sizeIndex);
    if (report.Result != contract::kSuccess)
        return report;
    // The module reports its own dimensions, so they are checked before a pixel is read: positive
    // sizes, rows no shorter than the width, and all rows within the buffer. The signs are tested
    // first because a negative height would turn into a huge number in the unsigned product.
    const bool fits = symbol.Width > 0 && symbol.Height > 0 && symbol.LineBytes >= symbol.Width &&
                      static_cast<std::size_t>(symbol.LineBytes) * symbol.Height <= bufferBytes;
    // A changed Data pointer means the pixels are not in the buffer whose size was just checked,
    // so the result is turned into an internal error.
    if (!fits || symbol.Data != buffer.data()) {
        report.Result = contract::kInternalError;
        return report;
    }
    // Set here so that the conversion sees a valid gray picture whatever the module left in these
    // fields.
    symbol.Valid = 1;
    symbol.Gray = 1;
    report.Symbol = Picture24::FromImg(symbol);
    return report;
}

namespace {

// A list entry's name: the module's own text in the language when it offers one, else the
// name its query export gives (fallback).
std::string EntryName(QueryTextFn queryText, int list, int index, int language,
                      const std::function<void(char*)>& fallback) {
    char name[contract::kMessageSize] = {};
    if (queryText != nullptr)
        queryText(list, index, language, name);
    // Terminated after each of the two calls, since either may fill the buffer to its last byte.
    // This one has to come before the test for an empty name, the second before the conversion to
    // a string.
    name[contract::kMessageSize - 1] = '\0';
    if (name[0] == '\0')
        fallback(name);
    name[contract::kMessageSize - 1] = '\0';
    return name;
}

// A size's name from QuerySizeName, else from its dimensions, into a buffer of kMessageSize.
void SizeName(QuerySizeFn querySize, QuerySizeNameFn sizeName, int index, char* name) {
    // A module whose list holds sizes of equal dimensions (Aztec compact and full-range)
    // names them itself.
    if (sizeName != nullptr)
        return sizeName(index, name);
    int size[2] = {0, 0};
    querySize(index, size);
    if (size[0] < 0)
        std::snprintf(name, contract::kMessageSize, "Auto");
    else
        std::snprintf(name, contract::kMessageSize, "%dx%d", size[0], size[1]);
}

// The entries of one list that fit the symbology codeIndex (every one without QueryFits).
void FillList(int count, int list, int codeIndex, QueryFitsFn fits,
              const std::function<std::string(int)>& nameOf,
              std::optional<std::vector<std::string>>& names, std::vector<int>& indexes) {
    // Makes the list present even when count is 0 or nothing fits, so an empty list differs from
    // one that was never queried.
    names.emplace();
    indexes.clear();
    for (int j = 0; j < count; ++j) {
        // The filter needs both the module's export and a chosen symbology; a negative codeIndex
        // keeps every entry.
        if (fits != nullptr && codeIndex >= 0 && fits(codeIndex, list, j) == 0)
            continue;
        names->push_back(nameOf(j));
        // Names and indexes run in parallel and map a position in the filtered list back to the
        // module's own index. If only entries 0 and 3 fit, indexes holds 0, 3, and choosing the
        // second name means entry 3.
        indexes.push_back(j);
    }
}

} // namespace

EncoderChoices QueryEncoderChoices(const ModuleTable& modules, int codeIndex, int language) {
    EncoderChoices choices;
    for (int i = 0; i < modules.ModuleCount; ++i) {
        if (!modules.IsActive(i))
            continue;
        const auto testEncode = modules.LookupFunction<TestEncodeFn>(i, contract::kTestEncode);
        if (testEncode == nullptr)
            continue;
        int counts[3] = {0, 0, 0};
        testEncode(counts);
        // The counts come from the module and drive the loops below: -5 becomes 0 and 5000 becomes
        // 1000.
        for (int& count : counts)
            count = std::clamp(count, 0, kMaxListEntries);
        const auto queryText = modules.LookupFunction<QueryTextFn>(i, contract::kQueryText);
        const auto fits = modules.LookupFunction<QueryFitsFn>(i, contract::kQueryFits);
        const auto queryCode = modules.LookupFunction<QueryCodeFn>(i, contract::kQueryCode);
        // The lists are filled in the order codes, modes, sizes, and the first missing query
        // export ends the work on this module, leaving the later lists as they were.
        if (queryCode == nullptr)
            continue;
        std::vector<int> codeIndexes;
        // Symbologies are not filtered, hence -1 and no fits function. Position and index are then
        // the same, so codeIndexes is not handed on.
        FillList(
            counts[0], contract::kListCodes, -1, nullptr,
            [&](int j) {
                return EntryName(queryText, contract::kListCodes, j, language,
                                 [&](char* name) { queryCode(j, name); });
            },
            choices.Codes, codeIndexes);
        const auto queryMode = modules.LookupFunction<QueryModeFn>(i, contract::kQueryMode);
        if (queryMode == nullptr)
            continue;
        FillList(
            counts[1], contract::kListModes, codeIndex, fits,
            [&](int j) {
                return EntryName(queryText, contract::kListModes, j, language,
                                 [&](char* name) { queryMode(j, name); });
            },
            choices.Modes, choices.ModeIndexes);
        const auto querySize = modules.LookupFunction<QuerySizeFn>(i, contract::kQuerySize);
        if (querySize == nullptr)
            continue;
        const auto sizeName = modules.LookupFunction<QuerySizeNameFn>(i, contract::kQuerySizeName);
        // Sizes are filtered by the same codeIndex as the modes, so both lists match the chosen
        // symbology.
        FillList(
            counts[2], contract::kListSizes, codeIndex, fits,
            [&](int j) {
                return EntryName(queryText, contract::kListSizes, j, language,
                                 [&](char* name) { SizeName(querySize, sizeName, j, name); });
            },
            choices.Sizes, choices.SizeIndexes);
    }
    return choices;
}

std::string ModuleDescription(const ModuleTable& modules, int index, int language) {
    // An index outside the table gives an empty text, so a caller may pass -1 for no selection.
    if (index < 0 || index >= modules.ModuleCount)
        return {};
    const auto queryText = modules.LookupFunction<QueryTextFn>(index, contract::kQueryText);
    if (queryText != nullptr) {
        char text[contract::kMessageSize] = {};
        queryText(contract::kListDescription, 0, language, text);
        text[contract::kMessageSize - 1] = '\0';
        // An empty answer counts as no text in this language, and the description stored in the
        // table is used instead.
        if (text[0] != '\0')
            return text;
    }
    return modules.ModuleInfos[index];
}

} // namespace tavlin
