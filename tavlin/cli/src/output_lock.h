// SPDX-License-Identifier: Apache-2.0
// One lock for everything that touches the standard error stream.
#pragma once

#include <mutex>

namespace tavlin::cli {

// Held while a message or the progress line is written to standard error, so that lines
// from several threads never interleave.
std::mutex& OutputLock();

} // namespace tavlin::cli
