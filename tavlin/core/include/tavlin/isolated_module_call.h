// SPDX-License-Identifier: Apache-2.0
// Module calls made in a worker process of the isolation runner: a module that crashes or never
// returns costs only its own reading, which is reported as such.
#pragma once

#include <string>

#include "tavlin/isolation_runner.h"
#include "tavlin/module_task.h"

namespace tavlin {

// The worker program and the working folder whose dll/ it loads its modules from.
struct ModuleWorker {
    std::string Program;
    std::string WorkDir;
};

// The worker program: tavlin-worker beside the running program, else the build's own. A
// caller that is no program of ours (the library, in whatever program loaded it) names its
// working folder, and the worker beside that folder's modules (the build tree) or among the
// installed programs comes first.
std::string ModuleWorkerProgram(const std::string& workDir = {});

// Runs the task on a fresh worker. A worker that dies gives kEscapedError, one that overruns
// timeoutMs (0: no limit) kTimedOutResult, a cancel kCancelledResult.
AllSymbolsReport RunModuleTaskIsolated(const ModuleWorker& worker, const ModuleTask& task,
                                       int timeoutMs, const CancelSignal* cancel = nullptr);

// A caller that makes every call through RunModuleTaskIsolated.
ModuleCaller IsolatedCaller(ModuleWorker worker, int timeoutMs,
                            const CancelSignal* cancel = nullptr);

} // namespace tavlin
