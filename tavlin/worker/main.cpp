// SPDX-License-Identifier: Apache-2.0
// tavlin-worker: runs module calls and whole readings (a picture through the reading pipeline)
// for the programs in a process of their own, so that a module that crashes or never returns
// costs only its own reading. Started by the isolation runner as
// `tavlin-worker WORKDIR PARENT_PID` with its socket as descriptor 3; not for people to run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tavlin/child_process.h"
#include "tavlin/isolation_runner.h"
#include "tavlin/module_task.h"
#include "tavlin/reading_task.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("tavlin-worker: started by the tavlin programs only\n", stderr);
        return 2;
    }
    tavlin::PrepareWorkerProcess(static_cast<pid_t>(std::atol(argv[2])));
    // Only the modules a task names are loaded, each once for the worker's life.
    tavlin::ModuleTable modules;
    modules.List(argv[1], -1);
    modules.KeepLoadedAtExit();
    tavlin::ServeTasks(tavlin::kWorkerSocketFd, [&modules](const std::string& request,
                                                           const tavlin::FrameSender& send) {
        if (tavlin::ServeReadingRequest(modules, request, send))
            return;
        const std::optional<tavlin::ModuleTask> task = tavlin::DeserializeModuleTask(request);
        if (task)
            send(tavlin::SerializeSymbolsReport(tavlin::RunModuleTask(modules, *task)));
    });
}
