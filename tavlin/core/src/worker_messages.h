// SPDX-License-Identifier: Apache-2.0
// The messages between the isolation runner and its workers over a stream socket: a kind byte,
// a 64-bit length and that many bytes. The runner sends requests; a worker answers each with
// its frames (and notes of what it is on) and an end marker. Both ends are built from the same
// sources, so lengths go in the machine's own byte order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tavlin::worker_messages {

inline constexpr char kRequest = 'R';
inline constexpr char kFrame = 'F';
inline constexpr char kNote = 'N';
inline constexpr char kEnd = 'E';

struct Message {
    char Kind = 0;
    std::string Payload;
};

// False when the other end is gone (no SIGPIPE is raised).
bool SendMessage(int fd, char kind, const std::string& payload);

// Nothing when the input ended, broke off, or does not hold a message of a known kind.
std::optional<Message> ReceiveMessage(int fd);

} // namespace tavlin::worker_messages
