// SPDX-License-Identifier: Apache-2.0
#include "standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "program_context.h"

namespace tavlin::cli {
namespace {

int firstError = 0; // errno of the first failed write, 0 while all went well

void Remember(int error) {
    if (firstError != 0)
        return;
    firstError = error != 0 ? error : EIO;
    PrintError(std::string("cannot write the standard output: ") + std::strerror(firstError));
}

} // namespace

void WriteStandardOutput(std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        Remember(errno);
}

int FinishStandardOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        Remember(errno);
    // A standard output closed from the start (">&-") with nothing written to it is no loss:
    // everything was flushed above, where a write to it would already have failed.
    errno = 0;
    if (std::fclose(stdout) != 0 && errno != EBADF)
        Remember(errno);
    return firstError != 0 ? kExitUsage : status;
}

} // namespace tavlin::cli
