// SPDX-License-Identifier: Apache-2.0
// How the isolation runner's workers come to be, and their side of the conversation.
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tavlin/isolation_runner.h"
#include "worker_messages.h"

extern char** environ;

namespace tavlin {
namespace {

namespace wire = worker_messages;

struct SocketPair {
    int Runner = -1;
    int Worker = -1;
};

std::optional<SocketPair> MakeSockets() {
    int fds[2];
    // Close-on-exec from the start: a worker started by another thread meanwhile must not
    // inherit this pair.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return std::nullopt;
    return SocketPair{fds[0], fds[1]};
}

void CloseBoth(const SocketPair& sockets) {
    close(sockets.Runner);
    close(sockets.Worker);
}

// Starts the program with its socket as kWorkerSocketFd; the pid, or -1.
pid_t Spawn(const std::string& path, const std::vector<std::string>& arguments, int socket) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // A socket that already has the worker's number would keep its close-on-exec mark through a
    // copy onto itself: move it out of the way first.
    int source = socket;
    if (socket == kWorkerSocketFd)
        source = fcntl(socket, F_DUPFD_CLOEXEC, kWorkerSocketFd + 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (source < 0 || posix_spawn_file_actions_adddup2(&actions, source, kWorkerSocketFd) != 0 ||
        posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (source != socket && source >= 0)
        close(source);
    return pid;
}

} // namespace

WorkerStarter SpawnedWorkers(std::string path, std::vector<std::string> arguments) {
    arguments.push_back(std::to_string(getpid()));
    return [path = std::move(path),
            arguments = std::move(arguments)]() -> std::optional<WorkerProcess> {
        // The other workers' sockets are close-on-exec: a spawned worker never holds them.
        const std::optional<SocketPair> sockets = MakeSockets();
        if (!sockets)
            return std::nullopt;
        const pid_t pid = Spawn(path, arguments, sockets->Worker);
        if (pid < 0) {
            CloseBoth(*sockets);
            return std::nullopt;
        }
        close(sockets->Worker);
        return WorkerProcess{pid, sockets->Runner};
    };
}

void ServeTasks(int fd, const TaskHandler& handler) {
    for (;;) {
        const std::optional<wire::Message> request = wire::ReceiveMessage(fd);
        if (!request || request->Kind != wire::kRequest)
            _exit(0);
        bool listening = true;
        const auto channel = [&](char kind) {
            return [&listening, fd, kind](const std::string& bytes) {
                listening = listening && wire::SendMessage(fd, kind, bytes);
            };
        };
        const FrameSender send(channel(wire::kFrame), channel(wire::kNote));
        try {
            handler(request->Payload, send);
        } catch (...) {
            _exit(1); // reported as a crash, like any other way of dying mid-task
        }
        if (!listening || !wire::SendMessage(fd, wire::kEnd, {}))
            _exit(0);
    }
}

} // namespace tavlin
