// SPDX-License-Identifier: Apache-2.0
// tavlin-cli: reading and writing symbols from the command line, in batches.
#include <malloc.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli_options.h"
#include "commands.h"
#include "program_context.h"
#include "standard_output.h"
#include "tavlin/version.h"

namespace {

// A batch allocates the same few large buffers for every picture (decoded rows, the gray
// picture, the reader's planes). Left to itself the allocator maps each anew and hands it back
// after the picture, so every page of every buffer faults in again; kept in the heap they are
// reused. Only buffers beyond 64 MiB (a picture of tens of megapixels) are still mapped apart.
void KeepLargeBuffersForReuse() {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

int Run(int argc, char** argv) {
    using namespace tavlin::cli;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseOutcome parsed = ParseCommandLine(args);
    if (!parsed.Line) {
        PrintError(parsed.Error + " (see 'tavlin-cli --help')");
        return kExitUsage;
    }
    const CommandLine& line = *parsed.Line;
    if (line.Help || line.Chosen == Command::Help) {
        WriteStandardOutput(UsageText(line.Chosen));
        return kExitAllRead;
    }
    switch (line.Chosen) {
    case Command::Version:
        WriteStandardOutput("tavlin-cli " + std::string(tavlin::kProgramVersionText) + "\n");
        return kExitAllRead;
    case Command::Recognize:
    case Command::Decode:
        return RunReadingCommand(line);
    case Command::Encode:
        return RunEncodeCommand(line);
    case Command::Modules:
        return RunModulesCommand(line);
    default:
        return kExitUsage;
    }
}

} // namespace

int main(int argc, char** argv) {
    KeepLargeBuffersForReuse();
    try {
        return tavlin::cli::FinishStandardOutput(Run(argc, argv));
    } catch (const std::exception& e) {
        tavlin::cli::PrintError(std::string("internal error: ") + e.what());
    } catch (...) {
        tavlin::cli::PrintError("internal error");
    }
    return tavlin::cli::kExitUsage;
}
