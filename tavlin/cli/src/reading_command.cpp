// recognize and decode: a batch of picture files through the chosen modules.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "batch_reading.h"
#include "commands.h"
#include "outcome_format.h"
#include "output_lock.h"
#include "program_context.h"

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
    setup.NotReadText = context.Text("MES5", "No symbol was read");
    setup.FaultText = context.Text("MES6", "The module failed unexpectedly");
    setup.TooLargeText = context.Text("MES12", "The picture is larger than the settings allow");
    setup.LoadFailedText = context.Text("MES2", "The picture cannot be loaded");
    return setup;
}

int JobCount(const ReadingOptions& given) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = given.Jobs > 0 ? given.Jobs : cores;
    return std::clamp(jobs, 1, static_cast<int>(std::max<std::size_t>(1, given.Files.size())));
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
    const ProgramContext context = LoadContext(line.WorkDir);
    ReadingSetup setup = MakeSetup(context, line);
    std::vector<std::unique_ptr<FileReader>> readers;
    readers.push_back(std::make_unique<FileReader>(context.WorkDir, setup));
    std::string error;
    const char* exportName =
        setup.Kind == ReadKind::Decode ? contract::kDecode : contract::kRecognize;
    setup.Modules = ChooseModules(readers.front()->Modules(), given.ModuleName, exportName, error);
    if (setup.Modules.empty()) {
        PrintError(error + " (modules folder: " + context.WorkDir + "/dll)");
        return kExitUsage;
    }
    for (int i = JobCount(given); static_cast<int>(readers.size()) < i;)
        readers.push_back(std::make_unique<FileReader>(context.WorkDir, setup));

    const bool labelled = given.Files.size() > 1;
    int status = kExitAllRead;
    Progress progress(given.Files.size());
    ReadFiles(given.Files, readers, [&](std::size_t index, const FileOutcome& outcome) {
        progress.Clear(); // standard output may share the terminal
        if (outcome.Status != FileStatus::Read)
            PrintError(OutcomeProblem(outcome));
        if (given.Json) {
            std::printf("%s\n", OutcomeJson(outcome).c_str());
        } else if (outcome.Status == FileStatus::Read) {
            const std::string text = OutcomeText(outcome, labelled, given.Raw);
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
        std::fflush(stdout);
        if (outcome.Status == FileStatus::Unreadable)
            status = kExitUsage;
        else if (outcome.Status == FileStatus::NotRead && status == kExitAllRead)
            status = kExitSomeNotRead;
        progress.Update(index + 1);
    });
    return status;
}

} // namespace tavlin::cli
