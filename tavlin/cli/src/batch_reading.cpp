// SPDX-License-Identifier: Apache-2.0
#include "batch_reading.h"

#include <sys/mman.h>

#include <atomic>

#include "outcome_wire.h"
#include "program_context.h"

namespace tavlin::cli {
namespace {

constexpr int kNoModule = -1;

// The module each task's worker has in hand, in memory the workers share with this process: a
// worker that dies takes no word of it along, so it notes the module before each call.
class ModulesInHand {
  public:
    explicit ModulesInHand(std::size_t tasks) : count_(tasks) {
        void* memory = count_ == 0 ? MAP_FAILED
                                   : mmap(nullptr, Bytes(), PROT_READ | PROT_WRITE,
                                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        // Without the memory, lost pages are reported as before: without their module.
        slots_ = memory == MAP_FAILED ? nullptr : static_cast<int*>(memory);
        for (std::size_t i = 0; slots_ != nullptr && i < count_; ++i)
            slots_[i] = kNoModule;
    }
    ModulesInHand(const ModulesInHand&) = delete;
    ModulesInHand& operator=(const ModulesInHand&) = delete;
    ~ModulesInHand() {
        if (slots_ != nullptr)
            munmap(slots_, Bytes());
    }

    void Note(std::size_t task, int module) {
        if (slots_ != nullptr)
            std::atomic_ref<int>(slots_[task]).store(module, std::memory_order_relaxed);
    }
    int Of(std::size_t task) const {
        return slots_ == nullptr
                   ? kNoModule
                   : std::atomic_ref<int>(slots_[task]).load(std::memory_order_relaxed);
    }

  private:
    std::size_t Bytes() const { return count_ * sizeof(int); }

    std::size_t count_;
    int* slots_ = nullptr;
};

// The outcome of the page a worker was reading when it was lost, after milliseconds on it,
// with the module it had in hand (kNoModule: none known).
ReadingOutcome LostPage(const BatchFile& file, std::size_t pagesDone, TaskEnd end,
                        double milliseconds, const ReadingSetup& setup, const ModuleTable& modules,
                        int inHand) {
    ReadingOutcome outcome;
    outcome.File = file.Shown;
    outcome.Milliseconds = milliseconds;
    outcome.Page = pagesDone > 0 ? static_cast<int>(pagesDone) + 1 : 0;
    const bool timedOut = end == TaskEnd::TimedOut;
    outcome.Result = timedOut ? kTimedOutResult : contract::kEscapedError;
    outcome.Message = timedOut ? setup.TimedOutText : setup.FaultText;
    // With one module chosen it is known which one was running.
    if (inHand == kNoModule && setup.Modules.size() == 1)
        inHand = setup.Modules.front();
    if (inHand != kNoModule)
        outcome.Module = ModuleStem(modules.ModuleNames[inHand]);
    return outcome;
}

// One file read in this process: nothing is left to go on with should the reading die, so a
// worker process would only cost its fork. The guard keeps the lost page's report ready.
void ReadGuarded(const BatchFile& file, ReadingPipeline& reader, const ReadingSetup& setup,
                 const SupervisorOptions& limits, const OutcomeSink& sink,
                 const LastWordsFor& lastWords) {
    SignalGuard guard(limits.TimeoutMs, limits.TaskTimeoutMs);
    std::size_t pagesDone = 0;
    int inHand = kNoModule;
    // Told ahead of time: a page that overruns is stopped once the limit has passed; how long a
    // page that crashed took is not known then.
    const auto lost = [&](TaskEnd end) {
        return LostPage(file, pagesDone, end, end == TaskEnd::TimedOut ? guard.PieceLimitMs() : 0.0,
                        setup, reader.Modules(), inHand);
    };
    const auto prepare = [&] {
        guard.SetLastWords(lastWords(lost(TaskEnd::Crashed)), lastWords(lost(TaskEnd::TimedOut)));
    };
    prepare();
    reader.WatchModuleCalls([&](int module) {
        inHand = module;
        prepare();
    });
    try {
        reader.Read(file.Path, file.Shown, [&](const ReadingOutcome& outcome) {
            sink(outcome);
            ++pagesDone;
            inHand = kNoModule;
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
               const ReadingSetup& setup, const SupervisorOptions& options, const OutcomeSink& sink,
               const LastWordsFor& lastWords) {
    if (files.size() == 1) {
        ReadGuarded(files.front(), reader, setup, options, sink, lastWords);
        return;
    }
    ModulesInHand inHand(files.size());
    const TaskRunner runner = [&](std::size_t index, const FrameSender& send) {
        reader.WatchModuleCalls([&](int module) { inHand.Note(index, module); });
        reader.Read(files[index].Path, files[index].Shown, [&](const ReadingOutcome& outcome) {
            send(SerializeOutcome(outcome));
            inHand.Note(index, kNoModule);
        });
        reader.WatchModuleCalls({});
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
                          reader.Modules(), inHand.Of(index)));
    };
    Supervise(files.size(), options, runner, collect);
}

} // namespace tavlin::cli
