// SPDX-License-Identifier: Apache-2.0
// Running another program from a test: the program under test (tavlin-cli) or a Debian tool
// serving as an oracle (ZXingReader, ZXingWriter, dmtxread, dmtxwrite). Arguments go to the
// program as they are, with no shell between, so no text needs quoting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

struct RunResult {
    int Status = -1; // exit status; -1 when the program did not start or exit normally
    std::string Out;
    std::string Err;
    std::vector<std::string> OutLines() const;
};

// Runs argv[0] (looked up in PATH when it has no '/') with the given standard input; standard
// output and error are collected through files, so neither can fill up and stall the program.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "");

// True when the program can be found in PATH (or at the given path) and executed.
bool ToolAvailable(const std::string& name);

// Oracles: what the Debian readers read in a picture file, nothing when they read nothing.
// ZXingReader's "Bytes:" line as the decoded bytes.
std::optional<std::string> ZXingReaderBytes(const std::string& picture);
// dmtxread's output (the decoded bytes of the first symbol).
std::optional<std::string> DmtxreadBytes(const std::string& picture);

// A square module matrix as an oracle drew it: Size x Size bytes, row after row, 1 = dark.
struct OracleMatrix {
    int Size = 0;
    std::vector<uint8_t> Modules;
};
// The module matrix ZXingWriter draws for the text in the given format ("Aztec", ...), read
// from its SVG output at one unit a module; ecc is its error-correction level, -1 for its
// default. Nothing when the tool fails or its output cannot be read.
std::optional<OracleMatrix> ZXingWriterMatrix(const std::string& format, const std::string& text,
                                              int ecc = -1);

} // namespace test_support
