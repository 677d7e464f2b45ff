// SPDX-License-Identifier: Apache-2.0
// How the outcome of one file is printed: JSON lines or text for people.
#pragma once

#include <string>
#include <string_view>

#include "tavlin/reading_pipeline.h"

namespace tavlin::cli {

// One JSON object, without a line end: file, file_bytes (the name in base64, only when it is
// not UTF-8), page (multi-page files only), result, module,
// text, corners, gs1, eci, symbology, structured_append, message, ms, error for a file that
// could not be loaded, and symbols (every symbol read: text, bytes, format, corners, gs1,
// eci, symbology, structured_append, module). Absent values are null.
std::string OutcomeJson(const ReadingOutcome& outcome);

// Each symbol's decoded text for standard output (ISO/IEC 8859-1 to UTF-8 unless raw), one
// line each, after "LABEL: " unless label is empty; behind a label (and unless raw) with its
// control characters escaped (EscapeControls), so that each text keeps to its line.
std::string OutcomeText(const ReadingOutcome& outcome, const std::string& label, bool raw);

// The line for standard error about a file that was not read or could not be loaded.
std::string OutcomeProblem(const ReadingOutcome& outcome, const std::string& label);

// bytes in base64 (RFC 4648, with padding).
std::string Base64(std::string_view bytes);

} // namespace tavlin::cli
