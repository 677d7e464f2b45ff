// SPDX-License-Identifier: Apache-2.0
#include "tavlin/child_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tavlin {

void PrepareWorkerProcess(pid_t parent) {
    // The death signal is set after the start: a parent that died in between is seen by the
    // check that follows, since the child then has another parent.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        _exit(1);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

} // namespace tavlin
