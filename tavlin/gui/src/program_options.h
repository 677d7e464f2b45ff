// SPDX-License-Identifier: Apache-2.0
// The desktop program's command line: its own options, the pictures to open and the options
// Qt's application object takes for itself, known here so that anything else is refused before
// a window (or a display) is needed.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tavlin {

struct ProgramOptions {
    enum class Action { Run, Help, Version, Refuse };
    Action Chosen = Action::Run;
    std::string Problem;            // Refuse: what is wrong with the command line
    std::string Screenshot;         // --screenshot FILE, empty when not asked for
    std::vector<std::string> Files; // pictures named on the command line; the first is opened
};

// args: the arguments after the program name. --workdir is accepted here and resolved by the
// core (ResolveWorkDir), which every front end shares.
ProgramOptions ParseProgramOptions(std::span<const char* const> args);

// The text of --help, also printed on standard error when the command line is refused.
const char* ProgramUsage();

} // namespace tavlin
