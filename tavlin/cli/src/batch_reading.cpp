#include "batch_reading.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "outcome_wire.h"

namespace tavlin::cli {
namespace {

bool SendAll(int fd, const char* data, std::size_t size) {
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

bool ReceiveAll(int fd, char* data, std::size_t size) {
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

// Messages both ways are a 64-bit length and that many bytes.
bool SendFrame(int fd, const std::string& payload) {
    const std::uint64_t size = payload.size();
    return SendAll(fd, reinterpret_cast<const char*>(&size), sizeof size) &&
           SendAll(fd, payload.data(), payload.size());
}

std::optional<std::string> ReceiveFrame(int fd) {
    constexpr std::uint64_t kLargestFrame = std::uint64_t{1} << 26;
    std::uint64_t size = 0;
    if (!ReceiveAll(fd, reinterpret_cast<char*>(&size), sizeof size) || size > kLargestFrame)
        return std::nullopt;
    std::string payload(size, '\0');
    if (!ReceiveAll(fd, payload.data(), payload.size()))
        return std::nullopt;
    return payload;
}

// The reader process: a file index in, the file's outcome out, until the batch closes.
[[noreturn]] void ServeFiles(int fd, FileReader& reader, const std::vector<std::string>& files) {
    for (;;) {
        const std::optional<std::string> request = ReceiveFrame(fd);
        std::uint64_t index = 0;
        if (!request || request->size() != sizeof index)
            _exit(0);
        std::memcpy(&index, request->data(), sizeof index);
        if (index >= files.size() || !SendFrame(fd, SerializeOutcome(reader.Read(files[index]))))
            _exit(0);
    }
}

struct Worker {
    pid_t Pid = -1;
    int Fd = -1;
    bool Busy = false;
    std::size_t Index = 0; // the file it is reading while busy
};

std::optional<Worker> StartWorker(FileReader& reader, const std::vector<std::string>& files) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return std::nullopt;
    std::fflush(nullptr); // nothing buffered may be written twice
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        close(fds[0]);
        ServeFiles(fds[1], reader, files);
    }
    close(fds[1]);
    return Worker{pid, fds[0]};
}

void StopWorker(Worker& worker) {
    if (worker.Fd >= 0)
        close(worker.Fd); // the reader process ends at the end of its input
    worker.Fd = -1;
    while (worker.Pid > 0 && waitpid(worker.Pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    worker.Pid = -1;
}

FileOutcome LostOutcome(const std::string& file) {
    FileOutcome outcome;
    outcome.File = file;
    outcome.Message = "internal error: the reader process ended unexpectedly";
    return outcome;
}

// Hands out files, collects outcomes and passes them on in list order.
class ProcessPool {
  public:
    ProcessPool(const std::vector<std::string>& files, const OutcomeSink& sink)
        : files_(files), sink_(sink), slots_(files.size()) {}

    void Run(std::vector<Worker>& workers) {
        for (Worker& worker : workers)
            Assign(worker);
        while (emitted_ < files_.size()) {
            std::vector<pollfd> waiting;
            for (const Worker& worker : workers)
                if (worker.Busy)
                    waiting.push_back({worker.Fd, POLLIN, 0});
            if (waiting.empty()) { // every reader process is gone
                for (; next_ < files_.size(); ++next_)
                    slots_[next_] = LostOutcome(files_[next_]);
            } else if (poll(waiting.data(), waiting.size(), -1) < 0 && errno != EINTR) {
                break;
            }
            for (Worker& worker : workers)
                for (const pollfd& p : waiting)
                    if (worker.Busy && p.fd == worker.Fd && p.revents != 0)
                        Collect(worker);
            Emit();
        }
    }

  private:
    void Assign(Worker& worker) {
        worker.Busy = false;
        if (worker.Fd < 0 || next_ >= files_.size())
            return;
        const std::uint64_t index = next_;
        if (!SendFrame(worker.Fd,
                       std::string(reinterpret_cast<const char*>(&index), sizeof index))) {
            StopWorker(worker);
            return;
        }
        worker.Busy = true;
        worker.Index = next_++;
    }

    void Collect(Worker& worker) {
        const std::optional<std::string> frame = ReceiveFrame(worker.Fd);
        std::optional<FileOutcome> outcome;
        if (frame)
            outcome = DeserializeOutcome(*frame);
        if (!outcome) {
            slots_[worker.Index] = LostOutcome(files_[worker.Index]);
            worker.Busy = false;
            StopWorker(worker);
            return;
        }
        slots_[worker.Index] = std::move(*outcome);
        Assign(worker);
    }

    void Emit() {
        for (; emitted_ < files_.size() && slots_[emitted_]; ++emitted_) {
            sink_(emitted_, *slots_[emitted_]);
            slots_[emitted_].reset();
        }
    }

    const std::vector<std::string>& files_;
    const OutcomeSink& sink_;
    std::vector<std::optional<FileOutcome>> slots_;
    std::size_t next_ = 0;
    std::size_t emitted_ = 0;
};

} // namespace

void ReadFiles(const std::vector<std::string>& files,
               const std::vector<std::unique_ptr<FileReader>>& readers, const OutcomeSink& sink) {
    if (readers.empty())
        return;
    std::vector<Worker> workers;
    if (readers.size() > 1 && files.size() > 1) {
        for (const auto& reader : readers)
            if (std::optional<Worker> worker = StartWorker(*reader, files))
                workers.push_back(*worker);
    }
    if (workers.empty()) {
        for (std::size_t i = 0; i < files.size(); ++i)
            sink(i, readers.front()->Read(files[i]));
        return;
    }
    ProcessPool pool(files, sink);
    pool.Run(workers);
    // Every reader process holds copies of the sockets of those started before it: close
    // them all first, so that each one sees the end of its input, then wait for them.
    for (Worker& worker : workers) {
        if (worker.Fd >= 0)
            close(worker.Fd);
        worker.Fd = -1;
    }
    for (Worker& worker : workers)
        StopWorker(worker);
}

} // namespace tavlin::cli
