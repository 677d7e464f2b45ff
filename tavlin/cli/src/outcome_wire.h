// SPDX-License-Identifier: Apache-2.0
// A file's outcome as bytes, for handing it from a reader process to the batch's process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "file_reader.h"

namespace tavlin::cli {

std::string SerializeOutcome(const FileOutcome& outcome);

// Nothing when bytes are not exactly one serialized outcome.
std::optional<FileOutcome> DeserializeOutcome(std::string_view bytes);

} // namespace tavlin::cli
