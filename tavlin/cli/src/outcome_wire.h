// SPDX-License-Identifier: Apache-2.0
// A file's outcome as bytes, for handing it from a reader process to the batch's process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tavlin/reading_pipeline.h"

namespace tavlin::cli {

std::string SerializeOutcome(const ReadingOutcome& outcome);

// Nothing when bytes are not exactly one serialized outcome.
std::optional<ReadingOutcome> DeserializeOutcome(std::string_view bytes);

} // namespace tavlin::cli
