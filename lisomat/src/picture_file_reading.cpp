// SPDX-License-Identifier: Apache-2.0
#include "picture_file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "load_failure.h"
#include "picture_limits.h"

namespace lisomat {

// Opens a picture file and reads it whole, noting a cause for each file it refuses. ReadWholeFile
// takes its handle and size from OpenRegularFile, which examines the opened descriptor rather than
// the path, so both describe the same file even if the path is replaced meanwhile.
FileHandle OpenRegularFile(const char* path, int64_t& size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        NoteOpenFailure(errno);
        return nullptr;
    }
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::FILE* file = regular ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        if (regular)
            NoteOpenFailure(errno);
        else
            NoteLoadFailure(S_ISDIR(info.st_mode) ? kPictureFolder : kPictureNotRegularFile);
        // Without a FILE the descriptor is still owned here; after fdopen succeeds, fclose closes
        // it.
        close(fd);
        return nullptr;
    }
    size = info.st_size;
    return FileHandle(file);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const char* path) {
    int64_t size = 0;
    const FileHandle file = OpenRegularFile(path, size);
    if (!file)
        return std::nullopt;
    if (size == 0) {
        NoteLoadFailure(kPictureEmptyFile);
        return std::nullopt;
    }
    if (size > kMaxPictureFileBytes) {
        NoteFileTooLarge(size);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        // A file that shrank after fstat ends early without a stream error, leaving errno
        // meaningless, so EIO is noted.
        NoteOpenFailure(std::ferror(file.get()) ? errno : EIO);
        return std::nullopt;
    }
    return bytes;
}

} // namespace lisomat
