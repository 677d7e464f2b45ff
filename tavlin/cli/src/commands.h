// SPDX-License-Identifier: Apache-2.0
// The subcommands of tavlin-cli; each returns the program's exit status.
#pragma once

#include "cli_options.h"

namespace tavlin::cli {

inline constexpr int kExitAllRead = 0;
inline constexpr int kExitSomeNotRead = 1;
inline constexpr int kExitUsage = 2; // also: a file that cannot be read, nothing to run with

int RunReadingCommand(const CommandLine& line);
int RunEncodeCommand(const CommandLine& line);
int RunModulesCommand(const CommandLine& line);

} // namespace tavlin::cli
