// SPDX-License-Identifier: Apache-2.0
#include "batch_reading.h"

namespace tavlin::cli {
namespace {

// One file read in this process: nothing is left to go on with should the reading die, so a
// worker process would only cost its start. The guard keeps the lost page's report ready.
void ReadGuarded(const BatchFile& file, ReadingPipeline& reader, const ReadingSetup& setup,
                 const RunnerOptions& limits, const OutcomeSink& sink,
                 const LastWordsFor& lastWords) {
    SignalGuard guard(limits.TimeoutMs, limits.TaskTimeoutMs);
    std::size_t pagesDone = 0;
    std::string inHand;
    // Told ahead of time: a page that overruns is stopped once the limit has passed; how long a
    // page that crashed took is not known then.
    const auto lost = [&](TaskEnd end) {
        return LostPage(file.Shown, pagesDone, end,
                        end == TaskEnd::TimedOut ? guard.PieceLimitMs() : 0.0, setup,
                        reader.Modules(), inHand);
    };
    const auto prepare = [&] {
        guard.SetLastWords(lastWords(lost(TaskEnd::Crashed)), lastWords(lost(TaskEnd::TimedOut)));
    };
    prepare();
    reader.WatchModuleCalls([&](int module) {
        inHand = ModuleStem(reader.Modules().ModuleNames[module]);
        prepare();
    });
    try {
        reader.Read(file.Path, file.Shown, [&](const ReadingOutcome& outcome) {
            sink(outcome);
            ++pagesDone;
            inHand.clear();
            prepare();
            guard.RestartClock();
        });
    } catch (...) {
        // A worker dies of what escapes the reader; so does this reading.
        sink(lost(TaskEnd::Crashed));
    }
    reader.WatchModuleCalls({});
}

} // namespace

void ReadFiles(const std::vector<BatchFile>& files, ReadingPipeline& reader,
               const ReadingSetup& setup, const BatchWorkers& workers, const RunnerOptions& options,
               const OutcomeSink& sink, const LastWordsFor& lastWords) {
    if (files.size() == 1) {
        ReadGuarded(files.front(), reader, setup, options, sink, lastWords);
        return;
    }
    std::vector<ReadingInput> inputs;
    inputs.reserve(files.size());
    for (const BatchFile& file : files)
        inputs.push_back({file.Path, file.Shown, std::nullopt});
    ReadOnWorkers(workers.Worker, inputs, setup, reader.Modules(), workers.TextsFile, options,
                  [&](std::size_t, const ReadingOutcome& outcome) { sink(outcome); });
}

} // namespace tavlin::cli
