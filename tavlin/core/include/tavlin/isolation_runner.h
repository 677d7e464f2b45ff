// SPDX-License-Identifier: Apache-2.0
// The one way the program runs work that may crash or never return (module calls): worker
// processes answer requests, each request a string of bytes answered by frames of bytes. The
// runner survives what a task does to its worker: a worker that dies is reported Crashed and
// replaced, one that overruns the time limit is killed, reported TimedOut and replaced, and a
// cancelled run kills its workers at once. Every task is reported exactly once, in order.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavlin {

// Result codes the program sets, never a module (-10 stays "the module failed unexpectedly"):
// a reading whose worker was killed for overrunning the time limit, and one the user ended.
inline constexpr int kTimedOutResult = -11;
inline constexpr int kCancelledResult = -12;

struct RunnerOptions {
    int Jobs = 1;      // worker processes at once (at least 1)
    int TimeoutMs = 0; // limit per task and per frame a task sends; 0: no limit
    // Limit of a whole task, however many frames it sends (a document of thousands of quick
    // pages); 0: no limit.
    int TaskTimeoutMs = 0;
};

enum class TaskEnd {
    Finished,  // the task returned in its worker
    Crashed,   // the worker died (signal, abort, exit) during the task
    TimedOut,  // the worker overran the limit and was killed
    Cancelled, // the run was cancelled before the task finished
};

struct TaskReport {
    std::vector<std::string> Frames; // what the task sent, in order (even when it then died)
    TaskEnd End = TaskEnd::Finished;
    // The task's last note, unless a frame came after it: what the task was on when it ended.
    std::string Note;
    double LastPieceMs = 0; // from the task's start or its last frame to its end: the time the
                            // piece a lost worker was on took (the limit, when it timed out)
};

// How a task in a worker answers the runner. Each frame restarts the task's time limit, so a
// long task that reports piece by piece (the pages of a document) is limited per piece. A note
// says what the task is on (the module it calls) should the worker be lost before its next
// frame; it restarts no clock.
class FrameSender {
  public:
    using Channel = std::function<void(const std::string& bytes)>;
    FrameSender(Channel frame, Channel note = {})
        : frame_(std::move(frame)), note_(std::move(note)) {}

    void operator()(const std::string& frame) const { frame_(frame); }
    void Note(const std::string& note) const {
        if (note_)
            note_(note);
    }

  private:
    Channel frame_;
    Channel note_;
};
// Runs in a worker: answers one request through send.
using TaskHandler = std::function<void(const std::string& request, const FrameSender& send)>;
// Runs in the calling process, once per task, in task order, as soon as that task and all
// before it are reported.
using ReportSink = std::function<void(std::size_t index, TaskReport report)>;

// A worker process as the runner holds it: its id (a child of the calling process) and the
// runner's end of its socket.
struct WorkerProcess {
    pid_t Pid = -1;
    int Fd = -1;
};

// Starts one worker; nothing when it cannot. A worker must hold no other worker's socket (a
// sibling's socket kept open would keep that sibling from seeing its input end).
using WorkerStarter = std::function<std::optional<WorkerProcess>()>;

// Ends a run from another thread: the runner watches it beside its workers, so that a cancel
// kills the workers at once rather than when their task ends.
class CancelSignal {
  public:
    CancelSignal();
    ~CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;

    void Cancel(); // safe from any thread, any number of times
    bool Cancelled() const;
    int Fd() const { return fd_; } // readable once cancelled

  private:
    std::atomic<bool> cancelled_{false};
    int fd_ = -1; // wakes a runner waiting in poll
};

// Runs the requests on up to options.Jobs workers made by start, which live as long as the
// call (a worker dies with the thread that started it: see SpawnedWorkers). When no worker can
// be started at all, the remaining tasks are reported Crashed; once cancel is set, every task
// not yet finished is reported Cancelled.
void RunTasks(std::span<const std::string> requests, const RunnerOptions& options,
              const WorkerStarter& start, const ReportSink& sink,
              const CancelSignal* cancel = nullptr);

// The worker executable's descriptor of its socket.
inline constexpr int kWorkerSocketFd = 3;

// Workers that are the program at path, started with posix_spawn (safe from a process with
// threads: nothing of the caller's state, locks included, reaches the worker). Its arguments
// are arguments followed by the id of the calling process; its socket is descriptor
// kWorkerSocketFd. It is to call PrepareWorkerProcess and then ServeTasks. The death signal it
// sets belongs to the thread that started it: workers end with that thread.
WorkerStarter SpawnedWorkers(std::string path, std::vector<std::string> arguments);

// A worker's loop: each request on fd is answered by handler's frames and an end marker, until
// the input ends or the runner stops listening. Whatever escapes handler ends the worker, which
// the runner reports as a crash.
[[noreturn]] void ServeTasks(int fd, const TaskHandler& handler);

} // namespace tavlin
