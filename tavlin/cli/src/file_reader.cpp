#include "file_reader.h"

#include <chrono>
#include <exception>

#include "failure_depth.h"
#include "picture_loading.h"
#include "picture_variants.h"
#include "program_context.h"
#include "reading_attempts.h"
#include "tavlin/text_encoding.h"
#include "text_output.h"

namespace tavlin::cli {

FileReader::FileReader(const std::string& workDir, const ReadingSetup& setup) : setup_(setup) {
    modules_.Discover(workDir, -1);
}

FileOutcome FileReader::Read(const std::string& path) {
    try {
        return ReadUnguarded(path);
    } catch (const std::exception& e) {
        // One picture too large for the memory left must not end the whole batch.
        FileOutcome outcome;
        outcome.File = path;
        outcome.Message = std::string("internal error: ") + e.what();
        return outcome;
    }
}

FileOutcome FileReader::ReadUnguarded(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    FileOutcome outcome;
    outcome.File = path;
    outcome.Message = setup_.NotReadText;
    std::string cause;
    const std::optional<Picture24> picture = LoadPicture(path, cause);
    if (!picture) {
        outcome.Status = FileStatus::Unreadable;
        outcome.Message = setup_.LoadFailedText;
        outcome.Error = cause;
    } else if (!TryAllSymbols(*picture, outcome)) {
        std::optional<VariantPicture> variant; // the last one made (attempts come grouped)
        PictureVariant variantKind = PictureVariant::AsLoaded;
        for (const ReadingAttempt& attempt :
             ReadingAttempts(setup_.Options, setup_.TryHarder, picture->Width, picture->Height)) {
            if (attempt.Variant == PictureVariant::AsLoaded) {
                if (TryAttempt(*picture, attempt.Options, outcome))
                    break;
                continue;
            }
            if (!variant || variantKind != attempt.Variant) {
                variant = MakeVariant(*picture, attempt.Variant);
                variantKind = attempt.Variant;
            }
            if (TryAttempt(variant->Picture, attempt.Options, outcome)) {
                if (outcome.Corners)
                    outcome.Corners = variant->ToSource(*outcome.Corners);
                break;
            }
        }
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    outcome.Milliseconds = spent.count();
    return outcome;
}

bool FileReader::TryAllSymbols(const Picture24& picture, FileOutcome& outcome) {
    if (setup_.Kind != ReadKind::Recognize)
        return false;
    for (const int module : setup_.Modules) {
        if (!ReadsAllSymbols(modules_, module))
            continue;
        AllSymbolsReport report =
            RecognizeAllSymbols(modules_, module, picture, setup_.Lang, setup_.TryHarder);
        outcome.Result = report.Result;
        outcome.Module = ModuleStem(modules_.ModuleNames[module]);
        if (report.Result != contract::kSuccess) {
            ReadingReport failure;
            failure.Result = report.Result;
            failure.ModuleMessage = report.ModuleMessage;
            outcome.Message = ModuleMessage(failure);
            continue;
        }
        const FoundSymbol& first = report.Symbols.front();
        outcome.Status = FileStatus::Read;
        outcome.Text = first.Text;
        outcome.Corners = first.Corners;
        outcome.Info = first.Info;
        outcome.Message.clear();
        outcome.Symbols = std::move(report.Symbols);
        return true;
    }
    return false;
}

bool FileReader::TryAttempt(const Picture24& picture, const PrepareOptions& options,
                            FileOutcome& outcome) {
    for (const int module : setup_.Modules) {
        // A module reading all symbols had the picture as loaded already.
        if ((setup_.Kind == ReadKind::Recognize && ReadsAllSymbols(modules_, module)) ||
            !modules_.MakeActive(module))
            continue;
        const ReadingReport report =
            setup_.Kind == ReadKind::Recognize
                ? RunRecognition(modules_, picture, options, setup_.Limits, setup_.Lang, true)
                : RunDecoding(modules_, picture, options, setup_.Limits, setup_.Lang);
        if (!report.Prepared || report.TooLarge) {
            // The same preparation fails alike for every module.
            outcome.Result = contract::kInternalError;
            outcome.Module.clear();
            outcome.Message = report.TooLarge ? setup_.TooLargeText : setup_.NotReadText;
            return false;
        }
        const std::string stem = ModuleStem(modules_.ModuleNames[module]);
        if (report.Result == contract::kSuccess) {
            outcome.Result = report.Result;
            outcome.Module = stem;
            RecordSuccess(report, outcome);
            return true;
        }
        // Of several failures the one from the module that got furthest is reported: an Aztec
        // symbol with damaged data says more through an Aztec module than "not found" through
        // a Data Matrix module tried after it.
        if (outcome.Module.empty() ||
            DepthOfFailure(stem, report.Result) > DepthOfFailure(outcome.Module, outcome.Result)) {
            outcome.Result = report.Result;
            outcome.Module = stem;
            outcome.Message = ModuleMessage(report);
        }
    }
    return false;
}

void FileReader::RecordSuccess(const ReadingReport& report, FileOutcome& outcome) const {
    outcome.Status = FileStatus::Read;
    outcome.Text = report.Text;
    outcome.Info = report.Info;
    outcome.Message.clear();
    if (setup_.Kind != ReadKind::Recognize)
        return;
    outcome.Corners = report.FileCorners;
}

std::string FileReader::ModuleMessage(const ReadingReport& report) const {
    if (report.Result == contract::kEscapedError)
        return setup_.FaultText;
    if (!report.ModuleMessage || report.ModuleMessage->empty())
        return setup_.NotReadText;
    return ModuleLanguage(setup_.Lang) == contract::kLanguageRussian
               ? Cp1251ToUtf8(*report.ModuleMessage)
               : Latin1ToUtf8(*report.ModuleMessage);
}

} // namespace tavlin::cli
