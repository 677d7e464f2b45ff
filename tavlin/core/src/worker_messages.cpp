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

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool ReceiveAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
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
