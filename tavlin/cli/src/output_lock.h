// One lock for everything that touches the standard error stream.
#pragma once

#include <mutex>

namespace tavlin::cli {

// Held while a picture file is decoded (the image library points standard error at
// /dev/null meanwhile, process-wide) and while a message is written to standard error.
std::mutex& OutputLock();

} // namespace tavlin::cli
