// SPDX-License-Identifier: Apache-2.0
// The command line of tavlin-cli: subcommands, their options and usage texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "write_symbol.h"

namespace tavlin::cli {

enum class Command { Help, Version, Recognize, Decode, Encode, Modules };

// Options of recognize and decode. Unset preparation options take the settings file's values.
struct ReadingOptions {
    std::string ModuleName = "all";
    std::optional<int> TrackPosition; // 0 ... 24, level 10 * position + 3
    std::optional<int> FilterIndex;   // 0 ... 5
    std::optional<bool> Adapt;
    std::optional<int> Block;
    std::optional<bool> Zoom;
    bool TryHarder = false;
    bool Fast = false; // one pass of the module that reads every symbol
    bool Json = false;
    bool Raw = false;
    int Jobs = 0;                         // 0: one per processor
    int TimeoutMs = 10000;                // per picture (and per page); 0: no limit
    int FileTimeoutMs = 600000;           // per file, all its pages; 0: no limit
    std::vector<std::string> Files;       // "-": a picture on standard input
    std::optional<std::string> FilesFrom; // a list of paths, one a line; "-": standard input
    std::vector<std::string> Recursive;   // folders whose pictures are read, subfolders too
};

struct EncodeOptions {
    std::string ModuleName; // empty: the module that writes module matrices, else the first
                            // that can encode
    std::optional<symbol_writer::Mode> Mode; // unset: smallest (matrix) or ascii (picture)
    int Rows = 0;                            // 0: automatic size
    int Columns = 0;
    std::optional<int> ModuleSize;  // pixels per module edge
    std::optional<double> ModuleMm; // with Dpi: module edge in millimetres
    std::optional<int> Dpi;         // resolution written into the PNG and sizing the SVG
    std::optional<int> QuietZone;   // light modules around the symbol
    std::optional<int> Eci;         // ECI designator and its character set for TEXT
    bool Gs1 = false;               // TEXT is a GS1 element string
    symbol_writer::Symbology Code = symbol_writer::Symbology::DataMatrix; // --symbology
    std::optional<int> EcPercent; // Aztec: error-correction share
    int Form = 0;                 // Aztec: 0 either, 1 --compact, 2 --full
    std::optional<int> Layers;    // Aztec: exact layer count
    std::optional<int> Rune;      // Aztec: a rune 0..255 instead of TEXT
    std::string Output;
    std::string Text; // "-" reads standard input
    bool Raw = false; // encode the bytes given, without the UTF-8 to ISO/IEC 8859-1 step
};

struct CommandLine {
    Command Chosen = Command::Help;
    bool Help = false; // --help: print the chosen command's usage
    std::optional<std::string> WorkDir;
    std::optional<std::string> Lang; // --lang: the messages' language, over the locale's
    bool Json = false;               // modules --json
    ReadingOptions Reading;
    EncodeOptions Encoding;
};

// Either a command line or the reason it is not one (bad usage).
struct ParseOutcome {
    std::optional<CommandLine> Line;
    std::string Error;
};

// args: the arguments after the program name.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args);

// Usage of one command; Command::Help gives the overview of all of them.
std::string UsageText(Command command);

} // namespace tavlin::cli
