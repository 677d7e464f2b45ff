// SPDX-License-Identifier: Apache-2.0
// Numbered tasks of the calling process on forked workers of the isolation runner, with the
// program's own code (modules included) called directly inside each worker.
#pragma once

#include <cstddef>
#include <functional>

#include "tavlin/isolation_runner.h"

namespace tavlin {

using SupervisorOptions = RunnerOptions;

// Runs in a worker process: task index, and a way to send a frame.
using TaskRunner = std::function<void(std::size_t index, const FrameSender& send)>;

// Runs tasks 0 .. taskCount - 1 on options.Jobs workers forked from the calling process,
// which must have a single thread (so that no lock is held across the fork). Whatever the
// caller set up before the call (loaded modules, settings) the workers share without loading
// it again. Reports as RunTasks does.
void Supervise(std::size_t taskCount, const SupervisorOptions& options, const TaskRunner& runner,
               const ReportSink& sink);

} // namespace tavlin
