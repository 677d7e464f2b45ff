// How the outcome of one file is printed: JSON lines or text for people.
#pragma once

#include <string>

#include "file_reader.h"

namespace tavlin::cli {

// One JSON object, without a line end: file, result, module, text, corners, gs1, eci,
// symbology, structured_append, message, ms,
// and error for a file that could not be loaded. Absent values are null.
std::string OutcomeJson(const FileOutcome& outcome);

// The decoded text for standard output (ISO/IEC 8859-1 to UTF-8 unless raw), labelled
// "FILE: " when the batch has several files; with a line end.
std::string OutcomeText(const FileOutcome& outcome, bool labelled, bool raw);

// The line for standard error about a file that was not read or could not be loaded.
std::string OutcomeProblem(const FileOutcome& outcome);

} // namespace tavlin::cli
