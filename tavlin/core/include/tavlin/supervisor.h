// SPDX-License-Identifier: Apache-2.0
// A pool of worker processes that run numbered tasks for the program, with the program's own
// code (modules included) called directly inside each worker. The supervisor survives what a
// task does to its worker: a worker that dies is replaced, one that overruns the time limit
// is killed and replaced, and every task is reported exactly once, in task order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tavlin {

// Result code of a picture whose worker was killed for overrunning the time limit (the
// program sets it, never a module; -10 stays "the module failed unexpectedly").
inline constexpr int kTimedOutResult = -11;

struct SupervisorOptions {
    int Jobs = 1;      // worker processes at once (at least 1)
    int TimeoutMs = 0; // limit per task and per frame a task sends; 0: no limit
    // Limit of a whole task, however many frames it sends (a document of thousands of quick
    // pages); 0: no limit.
    int TaskTimeoutMs = 0;
};

enum class TaskEnd {
    Finished, // the task returned in its worker
    Crashed,  // the worker died (signal, abort, exit) during the task
    TimedOut, // the worker overran the limit and was killed
};

struct TaskReport {
    std::vector<std::string> Frames; // what the task sent, in order (even when it then died)
    TaskEnd End = TaskEnd::Finished;
    double LastPieceMs = 0; // from the task's start or its last frame to its end: the time the
                            // piece a lost worker was on took (the limit, when it timed out)
};

// Runs in a worker process: task index, and a way to send a frame (a result the supervisor
// passes on). Each frame sent restarts the task's time limit, so a long task that reports
// piece by piece (the pages of a document) is limited per piece.
using FrameSender = std::function<void(const std::string& frame)>;
using TaskRunner = std::function<void(std::size_t index, const FrameSender& send)>;

// Runs in the calling process, once per task, in task order, as soon as that task and all
// before it are reported.
using ReportSink = std::function<void(std::size_t index, TaskReport report)>;

// Runs tasks 0 .. taskCount - 1 on options.Jobs workers forked from the calling process,
// which must have a single thread (so that no lock is held across the fork). Whatever the
// caller set up before the call (loaded modules, settings) the workers share without loading
// it again. When no worker can be started at all, the remaining tasks are reported Crashed.
void Supervise(std::size_t taskCount, const SupervisorOptions& options, const TaskRunner& runner,
               const ReportSink& sink);

} // namespace tavlin
