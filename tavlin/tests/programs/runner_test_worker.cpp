// SPDX-License-Identifier: Apache-2.0
// A worker program for the isolation runner's tests, started as tavlin-worker is (its socket as
// descriptor 3, the runner's process id last). A request is a letter that says what to do, then
// the task's index, then an optional ":" and a file name:
//   f: send "frame<i>" and finish   a: abort   h: hang   2: send two frames, then finish
//   p: send a frame, then hang      s: finish without sending    k: kill itself with SIGKILL
//   n: note "note<i>", then hang    m: note, send a frame, then abort
//   o: print to standard output, then send a frame
//   w: append its process id to the file, then hang
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tavlin/child_process.h"
#include "tavlin/isolation_runner.h"

namespace {

[[noreturn]] void Hang() {
    for (;;)
        pause();
}

void Behave(const std::string& request, const tavlin::FrameSender& send) {
    const std::size_t colon = request.find(':');
    const std::string index = request.substr(1, colon == std::string::npos ? colon : colon - 1);
    const std::string frame = "frame" + index;
    switch (request.front()) {
    case 'f':
        send(frame);
        return;
    case 'a':
        std::abort();
    case 'h':
        Hang();
    case '2':
        send(frame + "a");
        send(frame + "b");
        return;
    case 'p':
        send(frame);
        Hang();
    case 'k':
        raise(SIGKILL);
        return;
    case 'n':
        send.Note("note" + index);
        Hang();
    case 'm':
        send.Note("note" + index);
        send(frame);
        std::abort();
    case 'o':
        std::printf("a module's own printing\n");
        std::fflush(stdout);
        send(frame);
        return;
    case 'w':
        if (FILE* file = std::fopen(request.substr(colon + 1).c_str(), "a")) {
            std::fprintf(file, "%d\n", static_cast<int>(getpid()));
            std::fclose(file);
        }
        Hang();
    default:
        return;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    tavlin::PrepareWorkerProcess(static_cast<pid_t>(std::atol(argv[argc - 1])));
    tavlin::ServeTasks(tavlin::kWorkerSocketFd,
                       [](const std::string& request, const tavlin::FrameSender& send) {
                           if (!request.empty())
                               Behave(request, send);
                       });
}
