// SPDX-License-Identifier: Apache-2.0
#include "tavlin/isolated_module_call.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "tavlin/work_dir.h"

namespace tavlin {
namespace {

// Runs a module task in a separate worker process, so that a crash or hang there ends as a result
// code instead of taking the caller down. RunModuleTaskIsolated serializes the task, gives it to
// RunTasks as a single request and translates the report with FromTaskReport. ModuleWorkerProgram
// finds the worker's executable, and IsolatedCaller wraps the call as a ModuleCaller.
constexpr char kWorkerName[] = "tavlin-worker";

AllSymbolsReport Failed(int result) {
    AllSymbolsReport report;
    report.Result = result;
    return report;
}

AllSymbolsReport FromTaskReport(const TaskReport& report) {
    switch (report.End) {
    case TaskEnd::TimedOut:
        return Failed(kTimedOutResult);
    case TaskEnd::Cancelled:
        return Failed(kCancelledResult);
    case TaskEnd::Crashed:
        return Failed(contract::kEscapedError);
    case TaskEnd::Finished:
        break;
    }
    std::optional<AllSymbolsReport> answer;
    // A healthy worker sends exactly one frame for a task; none, several or an undecodable one end
    // as kEscapedError below.
    if (report.Frames.size() == 1)
        answer = DeserializeSymbolsReport(report.Frames.front());
    // A worker that finished without a readable answer is no healthy one.
    return answer ? std::move(*answer) : Failed(contract::kEscapedError);
}

} // namespace

std::string ModuleWorkerProgram(const std::string& workDir) {
    std::vector<std::filesystem::path> folders;
    if (!workDir.empty())
        folders = {workDir, InstalledProgramsDir(workDir)};
    // Searched last, so a worker in the work folder or its installed programs folder takes
    // precedence.
    folders.emplace_back(ExecutableDir());
    for (const std::filesystem::path& folder : folders)
        if (const std::filesystem::path worker = folder / kWorkerName;
            access(worker.c_str(), X_OK) == 0)
            return worker.string();
    // Tests and benchmarks run from other folders of the build.
    return TAVLIN_BUILD_WORKER;
}

AllSymbolsReport RunModuleTaskIsolated(const ModuleWorker& worker, const ModuleTask& task,
                                       int timeoutMs, const CancelSignal* cancel) {
    const std::string request = SerializeModuleTask(task);
    RunnerOptions options;
    options.TimeoutMs = timeoutMs;
    // Holds the failure result until the sink replaces it. RunTasks calls the sink before it
    // returns, so capturing this local by reference is sound.
    AllSymbolsReport answer = Failed(contract::kEscapedError);
    RunTasks(
        std::span<const std::string>(&request, 1), options,
        SpawnedWorkers(worker.Program, {worker.WorkDir}),
        [&](std::size_t, const TaskReport& report) { answer = FromTaskReport(report); }, cancel);
    return answer;
}

ModuleCaller IsolatedCaller(ModuleWorker worker, int timeoutMs, const CancelSignal* cancel) {
    // The worker is moved into the closure, but cancel is kept as a bare pointer: the signal must
    // outlive the returned caller.
    return [worker = std::move(worker), timeoutMs, cancel](const ModuleTask& task) {
        return RunModuleTaskIsolated(worker, task, timeoutMs, cancel);
    };
}

} // namespace tavlin
