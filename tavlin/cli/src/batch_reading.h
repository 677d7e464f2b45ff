// Reading a list of files with a pool of readers, one thread each, handing the outcomes
// over in the order of the list.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_reader.h"

namespace tavlin::cli {

// Called on the calling thread, once per file, in list order, as soon as the file's outcome
// and those of all files before it are known.
using OutcomeSink = std::function<void(std::size_t index, const FileOutcome& outcome)>;

// With one reader the files are read on the calling thread; with more, each reader takes the
// next unread file until none is left.
void ReadFiles(const std::vector<std::string>& files,
               const std::vector<std::unique_ptr<FileReader>>& readers, const OutcomeSink& sink);

} // namespace tavlin::cli
