// SPDX-License-Identifier: Apache-2.0
#include "tavlin/isolation_runner.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "worker_messages.h"

namespace tavlin {

// Spreads a list of requests over a pool of worker processes and hands one report per task to the
// sink in request order, even when tasks end out of order. Pool::Run loops in the calling thread:
// it waits on the workers' sockets, collects their messages, replaces workers that crash or
// overrun a deadline, and emits finished reports. CancelSignal pairs a flag with an eventfd, so
// that a cancel from elsewhere also wakes the loop while it sleeps in poll.
CancelSignal::CancelSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CancelSignal::~CancelSignal() {
    if (fd_ >= 0)
        close(fd_);
}

// The flag is set before the write, so a loop woken by the descriptor already finds Cancelled()
// true.
void CancelSignal::Cancel() {
    cancelled_ = true;
    const std::uint64_t one = 1;
    // The counter only grows; a full one is cancelled already.
    [[maybe_unused]] const ssize_t ignored = write(fd_, &one, sizeof one);
}

bool CancelSignal::Cancelled() const {
    return cancelled_;
}

namespace {

using Clock = std::chrono::steady_clock;
namespace wire = worker_messages;

// One place in the pool. Its process may be replaced several times during a run; Fd and Pid are
// set to -1 when the process is gone.
struct Worker {
    WorkerProcess Process;
    bool Busy = false;
    std::size_t Index = 0; // the task it runs while busy
    Clock::time_point Deadline{};
    Clock::time_point TaskDeadline{}; // when the whole task overruns its limit
    Clock::time_point PieceStart{};   // when the task started or last sent a frame
    std::vector<std::string> Frames;
    std::string Note;
};

// Zero or less means no limit, expressed as the latest time point so that std::min and comparisons
// need no special case.
Clock::time_point DeadlineFromNow(int milliseconds) {
    return milliseconds > 0 ? Clock::now() + std::chrono::milliseconds(milliseconds)
                            : Clock::time_point::max();
}

// Tasks before next_ have been given out or settled, and tasks before emitted_ have reached the
// sink. A slot is filled when its task ends and emptied when it is emitted.
class Pool {
  public:
    // No more workers than tasks are made: 8 jobs for 3 requests give 3 workers. The upper bound
    // of the clamp must be at least 1, which RunTasks ensures by returning early on an empty list.
    Pool(std::span<const std::string> requests, const RunnerOptions& options,
         const WorkerStarter& start, const ReportSink& sink, const CancelSignal* cancel)
        : requests_(requests), timeout_(std::max(0, options.TimeoutMs)),
          taskTimeout_(std::max(0, options.TaskTimeoutMs)), start_(start), sink_(sink),
          cancel_(cancel), slots_(requests.size()),
          workers_(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(1, options.Jobs)), 1,
                                           requests.size())) {}

    ~Pool() {
        // Every worker holds no socket but its own, so closing each one ends it.
        for (Worker& worker : workers_)
            CloseSocket(worker);
        // Reaping waits for each process, so it comes after all sockets are closed: the workers
        // then wind down side by side.
        for (Worker& worker : workers_)
            Reap(worker);
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void Run() {
        for (Worker& worker : workers_)
            if (!IsCancelled() && Start(worker))
                Assign(worker);
        // Each round ends tasks or waits for news, then emits what is ready. Cancellation is
        // checked first, so no worker is revived after it.
        while (emitted_ < requests_.size()) {
            if (IsCancelled())
                CancelTheRest();
            else if (std::none_of(workers_.begin(), workers_.end(),
                                  [](const Worker& w) { return w.Busy; }))
                ReviveOrGiveUp();
            else
                WaitAndCollect();
            Emit();
        }
    }

  private:
    bool IsCancelled() const { return cancel_ != nullptr && cancel_->Cancelled(); }

    bool Start(Worker& worker) {
        const std::optional<WorkerProcess> started = start_();
        if (!started)
            return false;
        worker.Process = *started;
        return true;
    }

    static void CloseSocket(Worker& worker) {
        if (worker.Process.Fd >= 0)
            close(worker.Process.Fd);
        worker.Process.Fd = -1;
    }

    static void Reap(Worker& worker) {
        // A signal can interrupt waitpid; repeating the call keeps the child from staying behind
        // as a zombie.
        while (worker.Process.Pid > 0 && waitpid(worker.Process.Pid, nullptr, 0) < 0 &&
               errno == EINTR) {
        }
        worker.Process.Pid = -1;
    }

    static void Kill(Worker& worker) {
        // The kill must precede the reaping, or waitpid could block on a worker that hangs.
        if (worker.Process.Pid > 0)
            kill(worker.Process.Pid, SIGKILL);
        CloseSocket(worker);
        Reap(worker);
    }

    void Assign(Worker& worker) {
        worker.Busy = false;
        worker.Frames.clear();
        worker.Note.clear();
        if (worker.Process.Fd < 0 || next_ >= requests_.size())
            return;
        // next_ has not moved yet, so a request that could not be sent stays next in line for
        // another worker.
        if (!wire::SendMessage(worker.Process.Fd, wire::kRequest, requests_[next_])) {
            Kill(worker);
            return;
        }
        worker.Busy = true;
        worker.Index = next_++;
        worker.TaskDeadline = DeadlineFromNow(taskTimeout_);
        Arm(worker);
    }

    void Arm(Worker& worker) const {
        worker.PieceStart = Clock::now();
        // The limit for a piece restarts with each frame but never passes the task's own. With
        // 1000 ms per piece and 5000 ms per task, a frame at 4500 ms gives a deadline of 5000, not
        // 5500.
        worker.Deadline = std::min(DeadlineFromNow(timeout_), worker.TaskDeadline);
    }

    // The task in hand ends without its own end marker; unless the run is cancelled, a fresh
    // worker takes the next task.
    void Lose(Worker& worker, TaskEnd end) {
        const std::chrono::duration<double, std::milli> piece = Clock::now() - worker.PieceStart;
        // Frames received before the loss are kept in the report, along with the last note and the
        // time spent on the unfinished piece.
        slots_[worker.Index] =
            TaskReport{std::move(worker.Frames), end, std::move(worker.Note), piece.count()};
        worker.Busy = false;
        Kill(worker);
        if (end != TaskEnd::Cancelled && next_ < requests_.size() && Start(worker))
            Assign(worker);
    }

    void Collect(Worker& worker) {
        std::optional<wire::Message> message = wire::ReceiveMessage(worker.Process.Fd);
        // A worker never has reason to send a request, so one arriving counts as a crash just like
        // a message that cannot be received.
        if (!message || message->Kind == wire::kRequest) {
            Lose(worker, TaskEnd::Crashed);
        } else if (message->Kind == wire::kFrame) {
            worker.Frames.push_back(std::move(message->Payload));
            // A note belongs to the piece in hand; once its frame has arrived, it must not be
            // reported with a later failure.
            worker.Note.clear();
            Arm(worker);
        } else if (message->Kind == wire::kNote) {
            worker.Note = std::move(message->Payload);
        } else {
            // Any other kind counts as the end marker; the same process then takes the next task.
            slots_[worker.Index] = TaskReport{std::move(worker.Frames), TaskEnd::Finished, {}, 0};
            Assign(worker);
        }
    }

    int PollTimeout() const {
        Clock::time_point soonest = Clock::time_point::max();
        for (const Worker& worker : workers_)
            if (worker.Busy)
                soonest = std::min(soonest, worker.Deadline);
        // Without a deadline poll gets -1 and sleeps until a socket or the cancel signal wakes it.
        if (soonest == Clock::time_point::max())
            return -1;
        // Rounded up, since 0.4 ms cut down to 0 would make the loop spin until the deadline
        // passes.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    }

    void WaitAndCollect() {
        std::vector<pollfd> waiting;
        std::vector<Worker*> owners;
        for (Worker& worker : workers_)
            if (worker.Busy) {
                waiting.push_back({worker.Process.Fd, POLLIN, 0});
                owners.push_back(&worker);
            }
        // Added after the sockets, so that waiting[i] and owners[i] keep matching. Its events need
        // no handling here, as Run checks the flag in its next round.
        if (cancel_ != nullptr)
            waiting.push_back({cancel_->Fd(), POLLIN, 0});
        const int ready = poll(waiting.data(), waiting.size(), PollTimeout());
        if (ready < 0 && errno != EINTR) {
            for (Worker* worker : owners)
                Lose(*worker, TaskEnd::Crashed);
            return;
        }
        // An interrupted poll gives -1 and skips the collecting, but the deadlines below are still
        // checked.
        for (std::size_t i = 0; ready > 0 && i < owners.size(); ++i)
            if (waiting[i].revents != 0 && owners[i]->Busy)
                Collect(*owners[i]);
        // The time is taken after collecting, so a frame that has just arrived has already
        // extended its worker's deadline.
        const Clock::time_point now = Clock::now();
        for (Worker& worker : workers_)
            if (worker.Busy && worker.Deadline <= now)
                Lose(worker, TaskEnd::TimedOut);
    }

    // No worker is busy yet tasks are left: every worker is gone. Start them again; when not
    // even one starts, the tasks cannot be run here.
    void ReviveOrGiveUp() {
        // A worker that is still connected but idle gets a task without a restart.
        for (Worker& worker : workers_)
            if (worker.Process.Fd >= 0 || Start(worker))
                Assign(worker);
        if (std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.Busy; }))
            return;
        // Filling the slots of the tasks not yet given out lets Emit reach the end, and so ends
        // the loop in Run.
        for (; next_ < requests_.size(); ++next_)
            slots_[next_] = TaskReport{{}, TaskEnd::Crashed, {}, 0};
    }

    void CancelTheRest() {
        // Lose starts no replacement for a cancelled task, so the pool empties here.
        for (Worker& worker : workers_)
            if (worker.Busy)
                Lose(worker, TaskEnd::Cancelled);
        for (; next_ < requests_.size(); ++next_)
            slots_[next_] = TaskReport{{}, TaskEnd::Cancelled, {}, 0};
    }

    void Emit() {
        // Stops at the first unfinished task: if task 2 ends before task 1, its report waits in
        // its slot until task 1 is done.
        for (; emitted_ < requests_.size() && slots_[emitted_]; ++emitted_) {
            TaskReport report = std::move(*slots_[emitted_]);
            slots_[emitted_].reset();
            sink_(emitted_, std::move(report));
        }
    }

    std::span<const std::string> requests_;
    int timeout_;
    int taskTimeout_;
    // start_ and sink_ are references and requests_ a view, so the pool must not outlive the
    // arguments of RunTasks.
    const WorkerStarter& start_;
    const ReportSink& sink_;
    const CancelSignal* cancel_;
    std::vector<std::optional<TaskReport>> slots_;
    std::vector<Worker> workers_;
    std::size_t next_ = 0;
    std::size_t emitted_ = 0;
};

} // namespace

void RunTasks(std::span<const std::string> requests, const RunnerOptions& options,
              const WorkerStarter& start, const ReportSink& sink, const CancelSignal* cancel) {
    if (requests.empty())
        return;
    Pool pool(requests, options, start, sink, cancel);
    // Returns when the last report has reached the sink; the pool's destructor then closes and
    // reaps the remaining workers.
    pool.Run();
}

} // namespace tavlin
