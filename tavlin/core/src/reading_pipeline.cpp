// SPDX-License-Identifier: Apache-2.0
#include "tavlin/reading_pipeline.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "tavlin/picture_loading.h"
#include "tavlin/picture_variants.h"
#include "tavlin/reading_attempts.h"
#include "tavlin/reading_output.h"
#include "tavlin/text_encoding.h"

namespace tavlin {
namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Pictures up to this many pixels go on to the other modules, by default, when the module
// reading every symbol found one it could not decode.
constexpr double kFallBackPixels = 0.5e6;

} // namespace

void UseLanguageTexts(ReadingSetup& setup, const KeyTable& texts) {
    const auto text = [&](const char* key, const std::string& english) {
        const std::string value = texts.GetText(key);
        return value.empty() ? english : Cp1251ToUtf8(value);
    };
    setup.NotReadText = text("MES5", setup.NotReadText);
    setup.FaultText = text("MES6", setup.FaultText);
    setup.TooLargeText = text("MES12", setup.TooLargeText);
    setup.LoadFailedText = text("MES2", setup.LoadFailedText);
    setup.TimedOutText = text("MES36", setup.TimedOutText);
    setup.CancelledText = text("MES34", setup.CancelledText);
    setup.Texts = [texts](const char* key, const char* english) {
        const std::string value = texts.GetText(key);
        return value.empty() ? std::string(english) : Cp1251ToUtf8(value);
    };
}

void ReadingPipeline::Read(const std::string& path, const std::string& shownName,
                           const PageSink& sink) {
    int pageCount = 1;
    PictureDocument document; // opened once: every page is read from the same bytes
    for (int page = 0; page < pageCount; ++page) {
        const Clock::time_point start = Clock::now();
        ReadingOutcome outcome;
        outcome.File = shownName;
        outcome.Message = setup_.NotReadText;
        try {
            std::string cause;
            if (page == 0)
                document = OpenPictureFile(path, pageCount, cause, setup_.Texts);
            std::optional<LoadedPicture> picture;
            if (document)
                picture = LoadPicture(document, path, page, cause, setup_.Texts);
            pageCount = std::max(pageCount, 1);
            outcome.Page = pageCount > 1 ? page + 1 : 0;
            if (picture) {
                ReadPicture(*picture, outcome);
            } else {
                outcome.Status = ReadingStatus::Unreadable;
                outcome.Message = setup_.LoadFailedText;
                outcome.Error = cause;
            }
        } catch (const std::exception& e) {
            // One picture too large for the memory left must not end the whole batch.
            outcome = ReadingOutcome{};
            outcome.File = shownName;
            outcome.Page = pageCount > 1 ? page + 1 : 0;
            outcome.Message = std::string("internal error: ") + e.what();
        }
        outcome.Milliseconds = MillisecondsSince(start);
        sink(outcome);
    }
}

ReadingOutcome ReadingPipeline::ReadPixels(std::vector<uint8_t> gray, int width, int height) {
    const Clock::time_point start = Clock::now();
    ReadingOutcome outcome;
    outcome.Message = setup_.NotReadText;
    try {
        LoadedPicture picture(std::move(gray), width, height);
        ReadPicture(picture, outcome);
    } catch (const std::exception& e) {
        outcome = ReadingOutcome{};
        outcome.Message = std::string("internal error: ") + e.what();
    }
    outcome.Milliseconds = MillisecondsSince(start);
    return outcome;
}

ReadingOutcome ReadingPipeline::Read(const std::string& path) {
    ReadingOutcome first;
    bool seen = false;
    Read(path, path, [&](const ReadingOutcome& outcome) {
        if (!seen)
            first = outcome;
        seen = true;
    });
    return first;
}

bool ReadingPipeline::Usable(int module) {
    const char* exportName =
        setup_.Kind == ReadKind::Decode ? contract::kDecode : contract::kRecognize;
    return modules_.Load(module) && modules_.Lookup(module, exportName) != nullptr;
}

bool ReadingPipeline::ReadsAll(int module) {
    return setup_.Kind == ReadKind::Recognize && Usable(module) &&
           ReadsAllSymbols(modules_, module);
}

bool ReadingPipeline::TryAllSymbols(LoadedPicture& picture, ReadingOutcome& outcome) {
    if (setup_.Kind != ReadKind::Recognize)
        return false;
    for (const int module : setup_.Modules) {
        if (!ReadsAll(module))
            continue;
        const GRAY_PICTURE gray{picture.Gray().data(), picture.Width(), picture.Height(),
                                picture.Width()};
        Watch(module);
        AllSymbolsReport report = RecognizeAllSymbols(modules_, module, gray, setup_.Lang, Effort(),
                                                      setup_.MaxSymbols, setup_.Symbologies);
        outcome.Result = report.Result;
        outcome.Module = ModuleStem(modules_.ModuleNames[module]);
        if (report.Result != contract::kSuccess) {
            ModuleCallResult failure;
            failure.Result = report.Result;
            failure.HasMessage = report.ModuleMessage.has_value();
            failure.Message = report.ModuleMessage.value_or(std::string());
            outcome.Message = ModuleMessage(failure);
            continue;
        }
        outcome.Status = ReadingStatus::Read;
        outcome.Message.clear();
        outcome.Symbols.clear();
        for (FoundSymbol& found : report.Symbols)
            outcome.Symbols.push_back(
                {std::move(found.Text), outcome.Module, found.Corners, found.Info});
        outcome.Text = outcome.Symbols.front().Text;
        outcome.Corners = outcome.Symbols.front().Corners;
        outcome.Info = outcome.Symbols.front().Info;
        return true;
    }
    return false;
}

bool ReadingPipeline::OthersMayRead(const LoadedPicture& loaded, const ReadingOutcome& outcome) {
    // No module read the gray picture, it failed unexpectedly, the active module is one of the
    // others, or the user asked for every try.
    if (outcome.Module.empty() || outcome.Result < 0 || setup_.TryHarder ||
        !ReadsAll(setup_.Modules.front()))
        return true;
    if (setup_.Fast)
        return false;
    // The other modules read one symbol that fills much of a small picture: a scan or a crop
    // of a label. Where the module that reads every symbol found none, or the picture is
    // large, they have read nothing it missed, and their tries (the file decoded again in 24
    // bits, a binarisation per module) cost more than its own reading.
    const double pixels = static_cast<double>(loaded.Width()) * loaded.Height();
    return FailureDepth(outcome.Module, outcome.Result) != contract::kDepthNothingFound &&
           pixels <= kFallBackPixels;
}

void ReadingPipeline::ReadPicture(LoadedPicture& loaded, ReadingOutcome& outcome) {
    if (TryAllSymbols(loaded, outcome) || !OthersMayRead(loaded, outcome))
        return;
    const bool othersLeft = std::any_of(setup_.Modules.begin(), setup_.Modules.end(),
                                        [&](int m) { return Usable(m) && !ReadsAll(m); });
    if (!othersLeft)
        return;
    const Picture24& picture = loaded.Colour();
    std::optional<VariantPicture> variant; // the last one made (attempts come grouped)
    PictureVariant variantKind = PictureVariant::AsLoaded;
    for (const ReadingAttempt& attempt :
         ReadingAttempts(setup_.Options, setup_.TryHarder, picture.Width, picture.Height)) {
        if (attempt.Variant == PictureVariant::AsLoaded) {
            if (TryAttempt(picture, attempt.Options, outcome))
                return;
            continue;
        }
        if (!variant || variantKind != attempt.Variant) {
            variant = MakeVariant(picture, attempt.Variant);
            variantKind = attempt.Variant;
        }
        if (TryAttempt(variant->Picture, attempt.Options, outcome)) {
            for (SymbolOutcome& symbol : outcome.Symbols)
                if (symbol.Corners)
                    symbol.Corners = variant->ToSource(*symbol.Corners);
            outcome.Corners = outcome.Symbols.front().Corners;
            return;
        }
    }
}

// The picture is prepared once per attempt and each module gets its own copy of it.
bool ReadingPipeline::TryAttempt(const Picture24& picture, const PrepareOptions& options,
                                 ReadingOutcome& outcome) {
    const std::optional<LibraryImage> gray = PrepareGray(picture, options);
    if (!gray || ExceedsMaxSize(gray->Get(), setup_.Limits.MaxCodeX, setup_.Limits.MaxCodeY)) {
        // The same preparation fails alike for every module.
        outcome.Result = contract::kInternalError;
        outcome.Module.clear();
        outcome.Message = gray ? setup_.TooLargeText : setup_.NotReadText;
        return false;
    }
    for (const int module : setup_.Modules) {
        // A module reading all symbols had the picture as loaded already.
        if (!Usable(module) || ReadsAll(module))
            continue;
        const ModuleCallResult call = CallModule(module, picture, gray->Get());
        const std::string stem = ModuleStem(modules_.ModuleNames[module]);
        if (call.Result == contract::kSuccess) {
            outcome.Result = call.Result;
            outcome.Module = stem;
            RecordSuccess(module, call, picture, options, outcome);
            return true;
        }
        // Of several failures the one from the module that got furthest is reported: an Aztec
        // symbol with damaged data says more through an Aztec module than "not found" through
        // a Data Matrix module tried after it.
        if (outcome.Module.empty() ||
            FailureDepth(stem, call.Result) > FailureDepth(outcome.Module, outcome.Result)) {
            outcome.Result = call.Result;
            outcome.Module = stem;
            outcome.Message = ModuleMessage(call);
        }
    }
    return false;
}

ModuleCallResult ReadingPipeline::CallModule(int module, const Picture24& picture,
                                             const lisomat::IMG& gray) {
    const int language = ModuleLanguage(setup_.Lang);
    Watch(module);
    std::unique_lock<std::mutex> turn;
    if (setup_.SerialCalls != nullptr)
        turn = std::unique_lock<std::mutex>(*setup_.SerialCalls);
    if (setup_.Kind == ReadKind::Decode)
        return DirectDecode(modules_, module, gray, language);
    if (modules_.Lookup(module, contract::kOldFormat) != nullptr)
        return DirectRecognizeOldFormat(modules_, module, picture, language);
    return DirectRecognize(modules_, module, gray, language, true);
}

void ReadingPipeline::RecordSuccess(int module, const ModuleCallResult& call,
                                    const Picture24& picture, const PrepareOptions& options,
                                    ReadingOutcome& outcome) const {
    outcome.Status = ReadingStatus::Read;
    outcome.Message.clear();
    SymbolOutcome symbol;
    symbol.Text = call.Text;
    symbol.Info = call.Info;
    symbol.Module = outcome.Module;
    if (setup_.Kind == ReadKind::Recognize) {
        // The module answers in the coordinates of the picture it was given: the enlarged one
        // when zoom is on (an old-format module gets the captured picture), bottom row first.
        const bool oldFormat = modules_.Lookup(module, contract::kOldFormat) != nullptr;
        const int scale = options.Zoom && !oldFormat ? 2 : 1;
        const std::array<int, 8> corners = CornersInFile(call.Corners, scale, picture.Height);
        symbol.Corners = corners;
    }
    outcome.Text = symbol.Text;
    outcome.Corners = symbol.Corners;
    outcome.Info = symbol.Info;
    outcome.Symbols = {std::move(symbol)};
}

// A module without the FailureDepth export counts every failure as nothing found.
int ReadingPipeline::FailureDepth(const std::string& stem, int code) const {
    for (const int module : setup_.Modules) {
        if (ModuleStem(modules_.ModuleNames[module]) != stem)
            continue;
        const auto depth = modules_.LookupFunction<FailureDepthFn>(module, contract::kFailureDepth);
        return depth != nullptr ? depth(code) : contract::kDepthNothingFound;
    }
    return contract::kDepthNothingFound;
}

void ReadingPipeline::Watch(int module) const {
    if (watch_)
        watch_(module);
}

std::string ReadingPipeline::ModuleMessage(const ModuleCallResult& call) const {
    if (call.Result == contract::kEscapedError)
        return setup_.FaultText;
    if (!call.HasMessage || call.Message.empty())
        return setup_.NotReadText;
    return ModuleLanguage(setup_.Lang) == contract::kLanguageRussian ? Cp1251ToUtf8(call.Message)
                                                                     : Latin1ToUtf8(call.Message);
}

} // namespace tavlin
