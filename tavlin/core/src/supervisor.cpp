// SPDX-License-Identifier: Apache-2.0
#include "tavlin/supervisor.h"

#include <string>
#include <vector>

namespace tavlin {

void Supervise(std::size_t taskCount, const SupervisorOptions& options, const TaskRunner& runner,
               const ReportSink& sink) {
    // The workers are forked copies of this process: a task's index is all they need to know.
    std::vector<std::string> requests;
    requests.reserve(taskCount);
    for (std::size_t i = 0; i < taskCount; ++i)
        requests.push_back(std::to_string(i));
    const WorkerStarter start =
        ForkedWorkers([&runner](const std::string& request, const FrameSender& send) {
            runner(std::stoul(request), send);
        });
    RunTasks(requests, options, start, sink);
}

} // namespace tavlin
