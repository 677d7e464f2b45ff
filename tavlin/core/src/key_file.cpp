// SPDX-License-Identifier: Apache-2.0
// Reading key=value files the way the program has always read them: fixed 255-character
// pieces, exact keys, first occurrence wins.
#include "tavlin/key_file.h"

#include <fstream>
#include <sstream>

namespace tavlin {
namespace {

// Reads the next piece of at most kPieceLength characters, stopping after a line end (which
// is dropped). Returns false only when nothing at all could be read (end of file).
bool ReadPiece(std::istream& in, std::string& piece) {
    piece.clear();
    bool readAnything = false;
    while (piece.size() < KeyTable::kPieceLength) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof())
            break;
        readAnything = true;
        if (c == '\n')
            return true;
        if (c == '\r' && in.peek() == '\n') {
            in.get();
            return true;
        }
        piece.push_back(static_cast<char>(c));
    }
    return readAnything;
}

} // namespace

int KeyTable::ReadKeyFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return 1;
    ReadFromStream(in);
    return 0;
}

void KeyTable::ReadKeyText(const std::string& bytes) {
    std::istringstream in(bytes);
    ReadFromStream(in);
}

void KeyTable::ReadFromStream(std::istream& in) {
    for (int i = 0; i < kCapacity; ++i) {
        TextKeys[i].clear();
        TextValues[i].clear();
    }
    int stored = 0;
    std::string piece;
    while (stored < kCapacity && ReadPiece(in, piece)) {
        const std::size_t equals = piece.find('=');
        if (equals == std::string::npos) {
            TextKeys[stored] = piece;
        } else {
            TextKeys[stored] = piece.substr(0, equals);
            TextValues[stored] = piece.substr(equals + 1);
        }
        ++stored;
    }
    lineCount = stored;
}

std::string KeyTable::GetText(std::string_view key) const {
    return Find(key).value_or(std::string());
}

std::optional<std::string> KeyTable::Find(std::string_view key) const {
    for (int i = 0; i < lineCount; ++i)
        if (TextKeys[i] == key)
            return TextValues[i];
    return std::nullopt;
}

} // namespace tavlin
