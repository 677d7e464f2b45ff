// SPDX-License-Identifier: Apache-2.0
// A reading's result as the bytes a supervised worker sends back, and back again.
#pragma once

#include <optional>
#include <string>

#include "tavlin_api/tavlin.h"

namespace tavlin::api::detail {

std::string SerialiseResult(const ReadResult& result);

// Nothing when the bytes are not one whole result (a worker that died mid-frame).
std::optional<ReadResult> ParseResult(const std::string& bytes);

} // namespace tavlin::api::detail
