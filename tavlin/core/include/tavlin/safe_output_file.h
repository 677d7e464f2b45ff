// SPDX-License-Identifier: Apache-2.0
// Writing an output file so that it is never seen half-written and a name planted in a shared
// folder cannot redirect it: the bytes go into a new temporary file beside the target, created
// exclusively (never through an existing name or link), which is renamed over the target only
// when every byte and the close succeeded.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace tavlin {

// Fills the open stream; empty on success, else why not.
using StreamWriter = std::function<std::string(std::FILE* stream)>;

// Writes path through write. The new file gets the permission bits of the file it replaces
// (that of the link's target when path is a symbolic link, which is itself replaced), else
// those of a newly created file (0666 less the umask). Empty on success, else why not; on
// failure path is untouched and no temporary file is left.
std::string WriteFileSafely(const std::string& path, const StreamWriter& write);

} // namespace tavlin
