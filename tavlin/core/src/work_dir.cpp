// SPDX-License-Identifier: Apache-2.0
#include "tavlin/work_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace tavlin {
namespace {

// Finds the folder the program works in. ResolveWorkDir takes it from the command line if given
// there, else DefaultWorkDir looks for a "dll" folder, first beside the executable and then in the
// installed layout. The installed paths are joined from build-time constants, and
// InstalledProgramsDir leads back from the work folder to the programs.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::string InstalledWorkDir(const std::string& executableDir) {
    return executableDir + "/" + TAVLIN_INSTALLED_WORKDIR;
}

std::string InstalledProgramsDir(const std::string& workDir) {
    return workDir + "/" + TAVLIN_INSTALLED_BINDIR_FROM_WORKDIR;
}

bool IsInstalledWorkDir(const std::string& workDir) {
    const std::string programs = InstalledProgramsDir(workDir);
    // Either program is enough, so an installation with just one of the two is still recognized.
    return access((programs + "/tavlin-cli").c_str(), X_OK) == 0 ||
           access((programs + "/tavlin").c_str(), X_OK) == 0;
}

std::string DefaultWorkDir(const std::string& executableDir) {
    // The build tree (and a folder the user laid out by hand): everything beside the program.
    if (IsFolder(executableDir + "/dll"))
        return executableDir;
    const std::string installed = InstalledWorkDir(executableDir);
    // With no "dll" folder in either place the executable's own folder is the answer, so the
    // result need not contain one.
    return IsFolder(installed + "/dll") ? installed : executableDir;
}

std::string ExecutableDir() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    // readlink adds no terminator and cuts long paths silently, so a result that fills the space
    // offered counts as cut off and gives ".".
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size() - 1)
        return ".";
    const std::string path(buffer.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ResolveWorkDir(int argc, const char* const* argv) {
    const std::string_view option = "--workdir";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The first usable option wins. A "--workdir" at the very end has no value and is passed
        // over.
        if (arg == option && i + 1 < argc)
            return WithoutTrailingSlash(argv[i + 1]);
        // Needs at least one character after the "=", so a bare "--workdir=" falls through to the
        // default.
        if (arg.size() > option.size() + 1 && arg.substr(0, option.size()) == option &&
            arg[option.size()] == '=')
            return WithoutTrailingSlash(std::string(arg.substr(option.size() + 1)));
    }
    return DefaultWorkDir(ExecutableDir());
}

} // namespace tavlin
