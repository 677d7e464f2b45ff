// SPDX-License-Identifier: Apache-2.0
// Opening and reading a picture file, with the cause of a failure noted for the thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace lisomat {

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileClose>;

// The file opened for reading, and its size; null, with the cause noted, when it cannot be
// opened or is no regular file. It is opened without blocking, so that a FIFO named as a
// picture is refused at once instead of waiting for a writer.
FileHandle OpenRegularFile(const char* path, int64_t& size);

// The whole file, within the size limit; nothing, with the cause noted, otherwise.
std::optional<std::vector<uint8_t>> ReadWholeFile(const char* path);

} // namespace lisomat
