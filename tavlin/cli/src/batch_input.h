// SPDX-License-Identifier: Apache-2.0
// The files of a reading batch: operands, a list file, folder trees and a picture on
// standard input.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch_reading.h"
#include "cli_options.h"

namespace tavlin::cli {

// Holds a picture read from standard input in a file of its own while the batch runs, so
// that any worker can open it. The file has no name in any folder (it is removed as soon as
// it is made), so that nothing is left behind however the program ends: a time-out, a crash,
// a signal or SIGKILL. It is opened through the descriptor the program and its workers hold.
class StdinPicture {
  public:
    StdinPicture() = default;
    StdinPicture(const StdinPicture&) = delete;
    StdinPicture& operator=(const StdinPicture&) = delete;
    ~StdinPicture();

    // The file's path; nothing, with the cause, when standard input cannot be stored.
    std::optional<std::string> Store(std::string& cause);

  private:
    int fd_ = -1;
    std::string path_;
};

// Whether a file name ends in an extension of a picture format the image library reads.
bool HasPictureExtension(const std::string& name);

// Operands in order, then the lines of --files-from, then the pictures of each --recursive
// folder (sorted by path). Nothing, with the cause, when the list or a folder cannot be read
// or standard input cannot be stored: that is bad usage.
std::optional<std::vector<BatchFile>> GatherBatch(const ReadingOptions& given,
                                                  StdinPicture& stdinPicture, std::string& cause);

} // namespace tavlin::cli
