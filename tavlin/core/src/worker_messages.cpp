// SPDX-License-Identifier: Apache-2.0
#include "worker_messages.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tavlin::worker_messages {
namespace {

// A request carries a whole picture: the largest the picture library accepts fits with room.
constexpr std::uint64_t kLargestMessage = std::uint64_t{1} << 32;
constexpr std::size_t kHeaderSize = 1 + sizeof(std::uint64_t);

// Calls transfer(offset, count) until size bytes are through, as send and read may move fewer
// at a time; false once the other end is gone.
template <class Transfer> bool TransferAll(std::size_t size, const Transfer& transfer) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t moved = transfer(done, size - done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

bool SendAll(int fd, const char* data, std::size_t size) {
    return TransferAll(size, [&](std::size_t offset, std::size_t count) {
        return send(fd, data + offset, count, MSG_NOSIGNAL);
    });
}

bool ReceiveAll(int fd, char* data, std::size_t size) {
    return TransferAll(size, [&](std::size_t offset, std::size_t count) {
        return read(fd, data + offset, count);
    });
}

bool KnownKind(char kind) {
    return kind == kRequest || kind == kFrame || kind == kNote || kind == kEnd;
}

} // namespace

bool SendMessage(int fd, char kind, const std::string& payload) {
    char header[kHeaderSize];
    header[0] = kind;
    const std::uint64_t size = payload.size();
    std::memcpy(header + 1, &size, sizeof size);
    return SendAll(fd, header, sizeof header) && SendAll(fd, payload.data(), payload.size());
}

std::optional<Message> ReceiveMessage(int fd) {
    char header[kHeaderSize];
    if (!ReceiveAll(fd, header, sizeof header))
        return std::nullopt;
    std::uint64_t size = 0;
    std::memcpy(&size, header + 1, sizeof size);
    if (!KnownKind(header[0]) || size > kLargestMessage)
        return std::nullopt;
    Message message{header[0], std::string(size, '\0')};
    if (!ReceiveAll(fd, message.Payload.data(), message.Payload.size()))
        return std::nullopt;
    return message;
}

} // namespace tavlin::worker_messages
