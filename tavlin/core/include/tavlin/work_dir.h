// The working folder: base of data/, dll/ and help/.
#pragma once

#include <string>

namespace tavlin {

// The folder holding the running executable (from /proc/self/exe), or "." when unknown.
std::string ExecutableDir();

// "--workdir DIR" or "--workdir=DIR" among the arguments overrides the executable's folder.
// The result has no trailing '/'.
std::string ResolveWorkDir(int argc, const char* const* argv);

} // namespace tavlin
