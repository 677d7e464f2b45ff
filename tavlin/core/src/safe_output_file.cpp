// SPDX-License-Identifier: Apache-2.0
#include "tavlin/safe_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

namespace tavlin {
namespace {

// The process's umask, read without changing it: umask(2) can only be read by setting it,
// which would race with other threads creating files meanwhile.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    return 022;
}

// Permission bits for the new file: those of the regular file it replaces, else a new file's.
mode_t ModeFor(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 0777;
    return 0666 & ~CurrentUmask();
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

// A temporary file created by mkostemp (O_CREAT | O_EXCL, so an existing name or a planted
// link makes it fail rather than being followed) and removed unless it was renamed.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& target) {
        std::string pattern = target + ".partXXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            error_ = ErrorText(errno);
            return;
        }
        path_ = name.data();
        stream_ = ::fdopen(fd, "wb");
        if (stream_ == nullptr) {
            error_ = ErrorText(errno);
            ::close(fd);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (stream_ != nullptr)
            std::fclose(stream_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }

    std::FILE* Stream() const { return stream_; }
    const std::string& Error() const { return error_; }

    // Checks every write and the close, sets the mode and renames the file to target.
    std::string Commit(const std::string& target, mode_t mode) {
        std::FILE* stream = std::exchange(stream_, nullptr);
        const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
        int error = flushed ? 0 : (errno != 0 ? errno : EIO);
        if (error == 0 && ::fchmod(::fileno(stream), mode) != 0)
            error = errno;
        if (std::fclose(stream) != 0 && error == 0)
            error = errno;
        if (error == 0 && std::rename(path_.c_str(), target.c_str()) != 0)
            error = errno;
        if (error != 0)
            return ErrorText(error);
        path_.clear();
        return {};
    }

  private:
    std::string path_;
    std::FILE* stream_ = nullptr;
    std::string error_;
};

} // namespace

std::string WriteFileSafely(const std::string& path, const StreamWriter& write) {
    if (path.empty())
        return "no file name";
    const mode_t mode = ModeFor(path);
    TemporaryFile temporary(path);
    if (temporary.Stream() == nullptr)
        return temporary.Error();
    errno = 0;
    std::string error = write(temporary.Stream());
    if (!error.empty())
        return error;
    return temporary.Commit(path, mode);
}

} // namespace tavlin
