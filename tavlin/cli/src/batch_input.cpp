// SPDX-License-Identifier: Apache-2.0
#include "batch_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace tavlin::cli {
namespace {

namespace fs = std::filesystem;

// Collects the pictures of a batch from the operands, then the list, then the folders, and keeps
// that order. Afterwards each path "-" is replaced by a path to a stored copy of standard input.
// Failures travel up as false, a negative descriptor or nullopt, with the reason in cause.
// StdinPicture owns the descriptor behind the stored path, so it must live for as long as the
// gathered files are in use.
constexpr const char* kPictureExtensions[] = {".png",  ".jpg", ".jpeg", ".bmp", ".gif", ".tif",
                                              ".tiff", ".pnm", ".pbm",  ".pgm", ".ppm", ".webp"};

// One path a line; a carriage return before the line end (a list written on Windows) and
// empty lines are dropped.
void AddListed(std::istream& in, const std::string& shownStdin, std::vector<BatchFile>& files) {
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A listed "-" keeps that path for now. GatherBatch swaps it for the stored copy later,
        // and the second value stays as the name shown.
        if (!line.empty())
            files.push_back({line, line == "-" ? shownStdin : line});
    }
}

bool AddFolder(const std::string& folder, std::vector<BatchFile>& files, std::string& cause) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        cause = "--recursive " + folder + ": not a folder";
        return false;
    }
    // Gathered apart from files, so a walk that breaks off adds nothing, and sorted by itself, so
    // each folder's pictures stay together.
    std::vector<std::string> found;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                          error);
    // increment is used because ++ would throw. On an error it also turns the iterator into the
    // end iterator, so only the test after the loop tells a failed walk from a finished one.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // A separate error code: an entry whose type cannot be read is passed over and does not
        // end the walk.
        std::error_code typeError;
        if (walk->is_regular_file(typeError) && HasPictureExtension(walk->path().string()))
            found.push_back(walk->path().string());
    }
    if (error) {
        cause = "--recursive " + folder + ": " + error.message();
        return false;
    }
    std::sort(found.begin(), found.end());
    for (const std::string& path : found)
        files.push_back({path, path});
    return true;
}

// A file for the picture, open for reading and writing, that no folder names: a nameless
// file where the file system offers one, else a fresh name removed at once.
int NamelessFile(std::string& cause) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    // With O_TMPFILE, O_EXCL means that the file cannot be linked to a name later. The mode 0600
    // keeps it to its owner.
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL, 0600);
    if (fd >= 0)
        return fd;
    std::string pattern = folder + "/tavlin-cli-stdin-XXXXXX";
    // mkstemp writes the chosen name into pattern, and unlink needs that name. The data stays
    // reachable through the descriptor after the name is gone.
    fd = mkstemp(pattern.data());
    if (fd < 0)
        cause = "standard input cannot be stored: " + std::string(std::strerror(errno));
    else
        unlink(pattern.c_str());
    return fd;
}

bool CopyStandardInput(int fd, std::string& cause) {
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, chunk.data(), chunk.size());
        // A signal arrived before any data did. Nothing is lost, so the read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            cause = "standard input cannot be read: " + std::string(std::strerror(errno));
            return false;
        }
        if (got == 0)
            return true;
        // write may take less than it was given. If 40000 of 65536 bytes are taken, the next round
        // starts at 40000 with 25536 left.
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = write(fd, chunk.data() + done, static_cast<size_t>(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            // Zero counts as a failure too, as the loop would otherwise make no progress and never
            // end.
            if (written <= 0) {
                cause = "standard input cannot be stored: " + std::string(std::strerror(errno));
                return false;
            }
            done += written;
        }
    }
}

} // namespace

// The file has no name, so closing its last descriptor also frees its storage, and the stored path
// stops working.
StdinPicture::~StdinPicture() {
    if (fd_ >= 0)
        close(fd_);
}

std::optional<std::string> StdinPicture::Store(std::string& cause) {
    // Standard input can be read only once, so a second "-" in the batch gets the same copy. path_
    // is set only after a complete copy, so a failed attempt is not handed out as a result.
    if (!path_.empty())
        return path_;
    fd_ = NamelessFile(cause);
    if (fd_ < 0)
        return std::nullopt;
    if (!CopyStandardInput(fd_, cause))
        return std::nullopt;
    // Opened anew by this name, in this process and in its worker processes (which hold no
    // copy of the descriptor, hence this process's id rather than "self").
    path_ = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd_);
    return path_;
}

bool HasPictureExtension(const std::string& name) {
    // The extension includes its dot and begins at the last one: "scan.old.PNG" gives ".PNG", then
    // ".png". A file named just ".png" has no extension and is not taken.
    std::string extension = fs::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), extension) !=
           std::end(kPictureExtensions);
}

std::optional<std::vector<BatchFile>> GatherBatch(const ReadingOptions& given,
                                                  StdinPicture& stdinPicture, std::string& cause) {
    std::vector<BatchFile> files;
    for (const std::string& operand : given.Files)
        files.push_back({operand, operand});
    if (given.FilesFrom) {
        // Reading the list uses up standard input. A "-" found among the files is then refused in
        // the last loop.
        if (*given.FilesFrom == "-") {
            AddListed(std::cin, "-", files);
        } else {
            std::ifstream list(*given.FilesFrom);
            if (!list) {
                cause = "--files-from " + *given.FilesFrom + ": " + std::strerror(errno);
                return std::nullopt;
            }
            AddListed(list, "-", files);
        }
    }
    for (const std::string& folder : given.Recursive)
        if (!AddFolder(folder, files, cause))
            return std::nullopt;
    // Runs after all sources are gathered, so a "-" is handled alike whether it was an operand or
    // a line of a list file.
    for (BatchFile& file : files)
        if (file.Path == "-") {
            // A list read from standard input leaves none for a picture.
            if (given.FilesFrom == "-") {
                cause = "standard input cannot hold both the file list and a picture";
                return std::nullopt;
            }
            const std::optional<std::string> stored = stdinPicture.Store(cause);
            if (!stored)
                return std::nullopt;
            file.Path = *stored;
        }
    return files;
}

} // namespace tavlin::cli
