// Reading a list of files with a pool of readers, handing the outcomes over in the order of
// the list.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_reader.h"

namespace tavlin::cli {

// Called in the calling process, once per file, in list order, as soon as the file's outcome
// and those of all files before it are known.
using OutcomeSink = std::function<void(std::size_t index, const FileOutcome& outcome)>;

// With one reader the files are read in the calling process. With more, each reader runs in
// a process of its own and takes the next unread file until none is left. Processes, not
// threads: every module call is itself made in a forked child, and a fork taken while
// another thread holds a lock (the memory allocator's, say) would leave that lock held
// forever in the child. A process with a single thread forks safely.
void ReadFiles(const std::vector<std::string>& files,
               const std::vector<std::unique_ptr<FileReader>>& readers, const OutcomeSink& sink);

} // namespace tavlin::cli
