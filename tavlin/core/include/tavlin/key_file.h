// SPDX-License-Identifier: Apache-2.0
// The key table: key=value lines of the settings file and of the language files.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace tavlin {

// One table serves both files; reading a file replaces the whole table.
//
// Line format: a line ends at a line feed (a carriage return before it belongs to the line
// end). The key is everything before the first '=', the value everything after it; nothing
// is trimmed. At most 255 characters are taken at a time, so a longer line continues as the
// next entry. Lines past the 100th entry are ignored.
class KeyTable {
  public:
    static constexpr int kCapacity = 100;
    static constexpr std::size_t kPieceLength = 255;

    // 0 when the file was read, 1 when it cannot be opened (the table is then left as it was).
    int ReadKeyFile(const std::string& path);
    // The same from the bytes of such a file held in memory.
    void ReadKeyText(const std::string& bytes);

    // Value of the first entry, in table order, whose key equals key exactly; empty when none.
    std::string GetText(std::string_view key) const;
    // The same, but nothing when no entry has that key (an empty value is still a value).
    std::optional<std::string> Find(std::string_view key) const;

    // Number of entries the last successful read stored.
    int LineCount() const { return lineCount; }

  private:
    void ReadFromStream(std::istream& in);

    std::array<std::string, kCapacity> TextKeys;
    std::array<std::string, kCapacity> TextValues;
    int lineCount = 0;
};

} // namespace tavlin
