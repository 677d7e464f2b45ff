// SPDX-License-Identifier: Apache-2.0
// What every worker process started to run modules does first.
#pragma once

#include <sys/types.h>

namespace tavlin {

// In a child just started by parent: the child is killed when the parent dies (a worker left
// behind would read on with no time limit), and a parent already gone ends it at once; its
// standard output goes to standard error, so that a module's printing never lands among the
// parent's results.
void PrepareWorkerProcess(pid_t parent);

} // namespace tavlin
