// SPDX-License-Identifier: Apache-2.0
// Standard output, whose write errors (a full disk, a closed or read-only file) must not pass
// unseen: results that were never stored are a failure of the run.
#pragma once

#include <string_view>

namespace tavlin::cli {

// Writes text and flushes it, so that results reach a pipe as they come; the first failure is
// reported on standard error at once and remembered.
void WriteStandardOutput(std::string_view text);

// The exit status once standard output is flushed and closed: status, or the usage and I/O
// failure status when any write or the close failed (reported on standard error).
int FinishStandardOutput(int status);

} // namespace tavlin::cli
