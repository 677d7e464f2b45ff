// SPDX-License-Identifier: Apache-2.0
#include "tavlin/supervisor.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "tavlin/child_process.h"

namespace tavlin {
namespace {

using Clock = std::chrono::steady_clock;

// Worker to supervisor: a kind byte, a 64-bit length and that many bytes. Supervisor to
// worker: a 64-bit task index; the end of the socket's input ends the worker.
constexpr char kFrameMessage = 'F';
constexpr char kEndMessage = 'E';
constexpr std::uint64_t kLargestFrame = std::uint64_t{1} << 28;

bool SendAll(int fd, const void* bytes, std::size_t size) {
    const char* data = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool ReceiveAll(int fd, void* bytes, std::size_t size) {
    char* data = static_cast<char*>(bytes);
    while (size > 0) {
        const ssize_t got = read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool SendMessage(int fd, char kind, const std::string& payload) {
    char header[1 + sizeof(std::uint64_t)];
    header[0] = kind;
    const std::uint64_t size = payload.size();
    std::memcpy(header + 1, &size, sizeof size);
    return SendAll(fd, header, sizeof header) && SendAll(fd, payload.data(), payload.size());
}

struct Message {
    char Kind = 0;
    std::string Payload;
};

std::optional<Message> ReceiveMessage(int fd) {
    char header[1 + sizeof(std::uint64_t)];
    if (!ReceiveAll(fd, header, sizeof header))
        return std::nullopt;
    std::uint64_t size = 0;
    std::memcpy(&size, header + 1, sizeof size);
    if ((header[0] != kFrameMessage && header[0] != kEndMessage) || size > kLargestFrame)
        return std::nullopt;
    Message message{header[0], std::string(size, '\0')};
    if (!ReceiveAll(fd, message.Payload.data(), message.Payload.size()))
        return std::nullopt;
    return message;
}

// The worker's loop: a task index in, its frames and an end marker out, until the input ends
// or the supervisor stops listening.
[[noreturn]] void ServeTasks(int fd, std::size_t taskCount, const TaskRunner& runner) {
    for (;;) {
        std::uint64_t index = 0;
        if (!ReceiveAll(fd, &index, sizeof index) || index >= taskCount)
            _exit(0);
        bool listening = true;
        const FrameSender send = [&](const std::string& frame) {
            listening = listening && SendMessage(fd, kFrameMessage, frame);
        };
        try {
            runner(static_cast<std::size_t>(index), send);
        } catch (...) {
            _exit(1); // reported as a crash, like any other way of dying mid-task
        }
        if (!listening || !SendMessage(fd, kEndMessage, {}))
            _exit(0);
    }
}

struct Worker {
    pid_t Pid = -1;
    int Fd = -1;
    bool Busy = false;
    std::size_t Index = 0; // the task it runs while busy
    Clock::time_point Deadline{};
    Clock::time_point TaskDeadline{}; // when the whole task overruns its limit
    Clock::time_point PieceStart{};   // when the task started or last sent a frame
    std::vector<std::string> Frames;
};

class Pool {
  public:
    Pool(std::size_t taskCount, const SupervisorOptions& options, const TaskRunner& runner,
         const ReportSink& sink)
        : taskCount_(taskCount), timeout_(std::max(0, options.TimeoutMs)),
          taskTimeout_(std::max(0, options.TaskTimeoutMs)), runner_(runner), sink_(sink),
          slots_(taskCount),
          workers_(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(1, options.Jobs)), 1,
                                           taskCount)) {}

    ~Pool() {
        // Every worker holds no socket but its own, so closing each one ends it.
        for (Worker& worker : workers_)
            if (worker.Fd >= 0) {
                close(worker.Fd);
                worker.Fd = -1;
            }
        for (Worker& worker : workers_)
            Reap(worker);
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void Run() {
        for (Worker& worker : workers_)
            if (Start(worker))
                Assign(worker);
        while (emitted_ < taskCount_) {
            if (std::none_of(workers_.begin(), workers_.end(),
                             [](const Worker& w) { return w.Busy; }))
                ReviveOrGiveUp();
            else
                WaitAndCollect();
            Emit();
        }
    }

  private:
    bool Start(Worker& worker) {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return false;
        std::fflush(nullptr); // nothing buffered may be written twice
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (pid == 0) {
            PrepareWorkerProcess(parent);
            close(fds[0]);
            for (const Worker& other : workers_)
                if (other.Fd >= 0)
                    close(other.Fd);
            ServeTasks(fds[1], taskCount_, runner_);
        }
        close(fds[1]);
        worker.Pid = pid;
        worker.Fd = fds[0];
        return true;
    }

    static void Reap(Worker& worker) {
        while (worker.Pid > 0 && waitpid(worker.Pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        worker.Pid = -1;
    }

    static void Kill(Worker& worker) {
        if (worker.Pid > 0)
            kill(worker.Pid, SIGKILL);
        if (worker.Fd >= 0)
            close(worker.Fd);
        worker.Fd = -1;
        Reap(worker);
    }

    void Assign(Worker& worker) {
        worker.Busy = false;
        worker.Frames.clear();
        if (worker.Fd < 0 || next_ >= taskCount_)
            return;
        const std::uint64_t index = next_;
        if (!SendAll(worker.Fd, &index, sizeof index)) {
            Kill(worker);
            return;
        }
        worker.Busy = true;
        worker.Index = next_++;
        worker.TaskDeadline = DeadlineFromNow(taskTimeout_);
        Arm(worker);
    }

    static Clock::time_point DeadlineFromNow(int milliseconds) {
        return milliseconds > 0 ? Clock::now() + std::chrono::milliseconds(milliseconds)
                                : Clock::time_point::max();
    }

    void Arm(Worker& worker) const {
        worker.PieceStart = Clock::now();
        worker.Deadline = std::min(DeadlineFromNow(timeout_), worker.TaskDeadline);
    }

    // The task in hand ends without its own end marker; a fresh worker takes the next task.
    void Lose(Worker& worker, TaskEnd end) {
        const std::chrono::duration<double, std::milli> piece = Clock::now() - worker.PieceStart;
        slots_[worker.Index] = TaskReport{std::move(worker.Frames), end, piece.count()};
        worker.Busy = false;
        Kill(worker);
        if (next_ < taskCount_ && Start(worker))
            Assign(worker);
    }

    void Collect(Worker& worker) {
        const std::optional<Message> message = ReceiveMessage(worker.Fd);
        if (!message) {
            Lose(worker, TaskEnd::Crashed);
        } else if (message->Kind == kFrameMessage) {
            worker.Frames.push_back(message->Payload);
            Arm(worker);
        } else {
            slots_[worker.Index] = TaskReport{std::move(worker.Frames), TaskEnd::Finished, 0};
            Assign(worker);
        }
    }

    int PollTimeout() const {
        Clock::time_point soonest = Clock::time_point::max();
        for (const Worker& worker : workers_)
            if (worker.Busy)
                soonest = std::min(soonest, worker.Deadline);
        if (soonest == Clock::time_point::max())
            return -1;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    }

    void WaitAndCollect() {
        std::vector<pollfd> waiting;
        std::vector<Worker*> owners;
        for (Worker& worker : workers_)
            if (worker.Busy) {
                waiting.push_back({worker.Fd, POLLIN, 0});
                owners.push_back(&worker);
            }
        const int ready = poll(waiting.data(), waiting.size(), PollTimeout());
        if (ready < 0 && errno != EINTR) {
            for (Worker* worker : owners)
                Lose(*worker, TaskEnd::Crashed);
            return;
        }
        for (std::size_t i = 0; ready > 0 && i < waiting.size(); ++i)
            if (waiting[i].revents != 0 && owners[i]->Busy)
                Collect(*owners[i]);
        const Clock::time_point now = Clock::now();
        for (Worker& worker : workers_)
            if (worker.Busy && worker.Deadline <= now)
                Lose(worker, TaskEnd::TimedOut);
    }

    // No worker is busy yet tasks are left: every worker is gone. Start them again; when not
    // even one starts, the tasks cannot be run here.
    void ReviveOrGiveUp() {
        for (Worker& worker : workers_)
            if (worker.Fd < 0 && Start(worker))
                Assign(worker);
            else if (worker.Fd >= 0)
                Assign(worker);
        if (std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.Busy; }))
            return;
        for (; next_ < taskCount_; ++next_)
            slots_[next_] = TaskReport{{}, TaskEnd::Crashed};
    }

    void Emit() {
        for (; emitted_ < taskCount_ && slots_[emitted_]; ++emitted_) {
            TaskReport report = std::move(*slots_[emitted_]);
            slots_[emitted_].reset();
            sink_(emitted_, std::move(report));
        }
    }

    std::size_t taskCount_;
    int timeout_;
    int taskTimeout_;
    const TaskRunner& runner_;
    const ReportSink& sink_;
    std::vector<std::optional<TaskReport>> slots_;
    std::vector<Worker> workers_;
    std::size_t next_ = 0;
    std::size_t emitted_ = 0;
};

} // namespace

void Supervise(std::size_t taskCount, const SupervisorOptions& options, const TaskRunner& runner,
               const ReportSink& sink) {
    if (taskCount == 0)
        return;
    Pool pool(taskCount, options, runner, sink);
    pool.Run();
}

} // namespace tavlin
