// SPDX-License-Identifier: Apache-2.0
// recognize and decode: a batch of picture files through the chosen modules.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "batch_input.h"
#include "batch_reading.h"
#include "commands.h"
#include "outcome_format.h"
#include "output_lock.h"
#include "program_context.h"
#include "standard_output.h"
#include "tavlin/text_encoding.h"

namespace tavlin::cli {
namespace {

constexpr std::size_t kProgressFromFiles = 10; // fewer files finish too soon to need it

ReadingSetup MakeSetup(const ProgramContext& context, const CommandLine& line) {
    const ReadingOptions& given = line.Reading;
    ReadingSetup setup;
    setup.Kind = line.Chosen == Command::Decode ? ReadKind::Decode : ReadKind::Recognize;
    setup.Options.TrackPosition = given.TrackPosition.value_or(12);
    setup.Options.FilterIndex = given.FilterIndex.value_or(0);
    setup.Options.Adapt = given.Adapt.value_or(context.Config.Adapt);
    setup.Options.Block = given.Block.value_or(context.Config.Block);
    setup.Options.Zoom = given.Zoom.value_or(context.Config.Zoom);
    setup.Limits = {context.Config.MaxCodeX, context.Config.MaxCodeY};
    setup.Lang = context.Config.Lang;
    setup.TryHarder = given.TryHarder;
    setup.Fast = given.Fast;
    UseLanguageTexts(setup, context.Texts);
    return setup;
}

int JobCount(const ReadingOptions& given, std::size_t files) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = given.Jobs > 0 ? given.Jobs : cores;
    return std::clamp(jobs, 1, static_cast<int>(std::clamp<std::size_t>(files, 1, 1024)));
}

// The label of a result line: the file, and the page of a multi-page file.
std::string Label(const ReadingOutcome& outcome) {
    return outcome.Page > 0 ? outcome.File + " (page " + std::to_string(outcome.Page) + ")"
                            : outcome.File;
}

// What printing an outcome writes to standard output (Out) and standard error (Err).
LastWords Rendered(const ReadingOutcome& outcome, bool labelled, const ReadingOptions& given) {
    LastWords words;
    if (outcome.Status != ReadingStatus::Read)
        words.Err = ErrorLine(OutcomeProblem(outcome, Label(outcome)));
    if (given.Json)
        words.Out = OutcomeJson(outcome) + "\n";
    else if (outcome.Status == ReadingStatus::Read)
        words.Out = OutcomeText(outcome, labelled ? Label(outcome) : std::string(), given.Raw);
    return words;
}

// The exit status of the run once this outcome is reported.
int StatusAfter(int status, const ReadingOutcome& outcome) {
    if (outcome.Status == ReadingStatus::Unreadable)
        return kExitUsage;
    if (outcome.Status == ReadingStatus::NotRead && status == kExitAllRead)
        return kExitSomeNotRead;
    return status;
}

// "[done/total]" on standard error, rewritten in place, when it is a terminal.
class Progress {
  public:
    explicit Progress(std::size_t total)
        : total_(total), shown_(total >= kProgressFromFiles && isatty(STDERR_FILENO)) {}
    ~Progress() { Clear(); }

    void Update(std::size_t done) {
        if (!shown_)
            return;
        const std::lock_guard<std::mutex> lock(OutputLock());
        std::fprintf(stderr, "\r[%zu/%zu]", done, total_);
        std::fflush(stderr);
    }
    void Clear() {
        if (!shown_)
            return;
        const std::lock_guard<std::mutex> lock(OutputLock());
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }

  private:
    std::size_t total_;
    bool shown_;
};

} // namespace

int RunReadingCommand(const CommandLine& line) {
    const ReadingOptions& given = line.Reading;
    StdinPicture stdinPicture;
    std::string cause;
    const std::optional<std::vector<BatchFile>> files = GatherBatch(given, stdinPicture, cause);
    if (!files) {
        PrintError(cause);
        return kExitUsage;
    }
    const ProgramContext context = LoadContext(line.WorkDir, line.Lang);
    ReadingSetup setup = MakeSetup(context, line);
    // The modules chosen are loaded here, once: a lone file is read in this process, and the
    // choice needs the active module's exports. Workers load each module when a picture first
    // needs it. The process ends soon after the table, which leaves unloading to the system.
    ModuleTable modules;
    modules.KeepLoadedAtExit();
    modules.List(context.WorkDir, context.Config.WorkDll);
    std::string error;
    const bool recognize = setup.Kind == ReadKind::Recognize;
    setup.Modules = ChooseReadingModules(modules, context.Config.WorkDll, given.ModuleName,
                                         recognize ? contract::kRecognize : contract::kDecode,
                                         recognize, error);
    if (setup.Modules.empty()) {
        PrintError(error + " (modules folder: " + context.WorkDir + "/dll)");
        return kExitUsage;
    }
    ReadingPipeline reader(modules, setup);

    int status = kExitAllRead;
    std::size_t outcomes = 0;
    Progress progress(files->size());
    const auto render = [&](const ReadingOutcome& outcome) {
        const bool labelled = files->size() > 1 || outcome.Page > 0 || outcome.Symbols.size() > 1;
        return Rendered(outcome, labelled, given);
    };
    const OutcomeSink print = [&](const ReadingOutcome& outcome) {
        const LastWords words = render(outcome);
        progress.Clear(); // standard output may share the terminal
        if (!words.Err.empty())
            WriteErrorLines(words.Err);
        WriteStandardOutput(words.Out);
        status = StatusAfter(status, outcome);
        progress.Update(++outcomes);
    };
    const LastWordsFor lastWords = [&](const ReadingOutcome& lost) {
        LastWords words = render(lost);
        words.Status = StatusAfter(status, lost);
        return words;
    };
    const BatchWorkers workers{{ModuleWorkerProgram(), context.WorkDir}, context.TextsFile};
    ReadFiles(*files, reader, setup, workers,
              {JobCount(given, files->size()), given.TimeoutMs, given.FileTimeoutMs}, print,
              lastWords);
    return status;
}

} // namespace tavlin::cli
