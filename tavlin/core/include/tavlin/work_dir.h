// SPDX-License-Identifier: Apache-2.0
// The working folder: base of data/, dll/ and help/.
#pragma once

#include <string>

namespace tavlin {

// The folder holding the running executable (from /proc/self/exe), or "." when unknown.
std::string ExecutableDir();

// Where an installed program keeps its working folder: TAVLIN_INSTALLED_WORKDIR (the
// library folder's tavlin/, e.g. ../lib/x86_64-linux-gnu/tavlin) from executableDir.
std::string InstalledWorkDir(const std::string& executableDir);

// Where the installed programs are, as seen from an installed working folder.
std::string InstalledProgramsDir(const std::string& workDir);

// True when workDir is an installation's working folder, which belongs to the package even
// where the user (root) may write it: an installed program stands where the install rules put
// it, as seen from workDir.
bool IsInstalledWorkDir(const std::string& workDir);

// The working folder without --workdir: executableDir when it holds dll/ (the build tree),
// else the installed one when it holds dll/, else executableDir (whose absence of modules
// the program then reports).
std::string DefaultWorkDir(const std::string& executableDir);

// "--workdir DIR" or "--workdir=DIR" among the arguments, else DefaultWorkDir of the
// executable's folder. The result has no trailing '/'.
std::string ResolveWorkDir(int argc, const char* const* argv);

} // namespace tavlin
