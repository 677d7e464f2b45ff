// SPDX-License-Identifier: Apache-2.0
// Reading a list of files on the isolation runner's workers, handing the outcomes over in the
// order of the list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tavlin/reading_task.h"
#include "tavlin/signal_guard.h"

namespace tavlin::cli {

struct BatchFile {
    std::string Path;  // what is opened
    std::string Shown; // the name outcomes carry ("-" for standard input)
};

// Where the workers come from and the language file whose texts the outcomes carry.
struct BatchWorkers {
    ModuleWorker Worker;
    std::string TextsFile;
};

// Called in the calling process, once per page of each file, in list order, as soon as the
// page's outcome and those of everything before it are known.
using OutcomeSink = std::function<void(const ReadingOutcome& outcome)>;

// What the process writes, and the status it ends with, when the page given is the last one
// reported (a page lost to a crash or the time limit, reported just before the process ends).
using LastWordsFor = std::function<LastWords(const ReadingOutcome& lost)>;

// Reads the files on options.Jobs worker processes, each through the reading pipeline with
// setup. A page whose worker died is reported with -10 and setup.FaultText, one that overran
// options.TimeoutMs with kTimedOutResult and setup.TimedOutText, each with the module in hand;
// the pages read before either stay reported. A single file is read in this process through
// reader under a signal guard instead, which reports a lost page alike (through lastWords) and
// then ends the process.
void ReadFiles(const std::vector<BatchFile>& files, ReadingPipeline& reader,
               const ReadingSetup& setup, const BatchWorkers& workers, const RunnerOptions& options,
               const OutcomeSink& sink, const LastWordsFor& lastWords);

} // namespace tavlin::cli
