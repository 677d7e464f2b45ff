// SPDX-License-Identifier: Apache-2.0
#include "batch_reading.h"

#include "outcome_wire.h"
#include "program_context.h"

namespace tavlin::cli {
namespace {

// The outcome of the page a worker was reading when it was lost, after milliseconds on it.
ReadingOutcome LostPage(const BatchFile& file, std::size_t pagesDone, TaskEnd end,
                        double milliseconds, const ReadingSetup& setup,
                        const ModuleTable& modules) {
    ReadingOutcome outcome;
    outcome.File = file.Shown;
    outcome.Milliseconds = milliseconds;
    outcome.Page = pagesDone > 0 ? static_cast<int>(pagesDone) + 1 : 0;
    const bool timedOut = end == TaskEnd::TimedOut;
    outcome.Result = timedOut ? kTimedOutResult : contract::kEscapedError;
    outcome.Message = timedOut ? setup.TimedOutText : setup.FaultText;
    // With one module chosen it is known which one was running.
    if (setup.Modules.size() == 1)
        outcome.Module = ModuleStem(modules.ModuleNames[setup.Modules.front()]);
    return outcome;
}

// One file read in this process: nothing is left to go on with should the reading die, so a
// worker process would only cost its fork. The guard keeps the lost page's report ready.
void ReadGuarded(const BatchFile& file, ReadingPipeline& reader, const ReadingSetup& setup,
                 const SupervisorOptions& limits, const OutcomeSink& sink,
                 const LastWordsFor& lastWords) {
    SignalGuard guard(limits.TimeoutMs, limits.TaskTimeoutMs);
    std::size_t pagesDone = 0;
    // Told ahead of time: a page that overruns is stopped once the limit has passed; how long a
    // page that crashed took is not known then.
    const auto lost = [&](TaskEnd end) {
        return LostPage(file, pagesDone, end, end == TaskEnd::TimedOut ? guard.PieceLimitMs() : 0.0,
                        setup, reader.Modules());
    };
    const auto prepare = [&] {
        guard.SetLastWords(lastWords(lost(TaskEnd::Crashed)), lastWords(lost(TaskEnd::TimedOut)));
    };
    prepare();
    try {
        reader.Read(file.Path, file.Shown, [&](const ReadingOutcome& outcome) {
            sink(outcome);
            ++pagesDone;
            prepare();
            guard.RestartClock();
        });
    } catch (...) {
        // A worker dies of what escapes the reader; so does this reading.
        sink(lost(TaskEnd::Crashed));
    }
}

} // namespace

void ReadFiles(const std::vector<BatchFile>& files, ReadingPipeline& reader,
               const ReadingSetup& setup, const SupervisorOptions& options, const OutcomeSink& sink,
               const LastWordsFor& lastWords) {
    if (files.size() == 1) {
        ReadGuarded(files.front(), reader, setup, options, sink, lastWords);
        return;
    }
    const TaskRunner runner = [&](std::size_t index, const FrameSender& send) {
        reader.Read(files[index].Path, files[index].Shown,
                    [&](const ReadingOutcome& outcome) { send(SerializeOutcome(outcome)); });
    };
    const ReportSink collect = [&](std::size_t index, TaskReport report) {
        for (const std::string& frame : report.Frames) {
            std::optional<ReadingOutcome> outcome = DeserializeOutcome(frame);
            if (!outcome) { // never from a healthy worker; reported like a lost one
                report.End = TaskEnd::Crashed;
                break;
            }
            sink(*outcome);
        }
        if (report.End != TaskEnd::Finished)
            sink(LostPage(files[index], report.Frames.size(), report.End, report.LastPieceMs, setup,
                          reader.Modules()));
    };
    Supervise(files.size(), options, runner, collect);
}

} // namespace tavlin::cli
