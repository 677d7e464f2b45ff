// SPDX-License-Identifier: Apache-2.0
// Texts the command-line front end prints: UTF-8 for terminals and JSON.
#pragma once

#include <string>
#include <string_view>

#include "tavlin/text_encoding.h"

namespace tavlin::cli {

// Decoded bytes as ISO/IEC 8859-1: the core's Latin1ToUtf8 (tavlin/text_encoding.h).
using tavlin::Latin1ToUtf8;

// File names are bytes on Linux: the core's ValidUtf8 (tavlin/text_encoding.h).
using tavlin::ValidUtf8;

// A JSON string literal, quotes included, for UTF-8 text: '"', '\\' and control characters
// escaped, everything else as it stands.
std::string JsonString(std::string_view utf8);

} // namespace tavlin::cli
