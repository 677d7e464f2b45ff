// SPDX-License-Identifier: Apache-2.0
// Fields one after the other, for messages between processes of the same program: numbers and
// plain records as their bytes (both ends are the same build), strings and byte runs after
// their 64-bit length. Not a file format: nothing written here is kept.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavlin {

class ByteWriter {
  public:
    template <class T> void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void PutBytes(const void* data, std::size_t size) {
        Put(static_cast<std::uint64_t>(size));
        bytes_.append(static_cast<const char*>(data), size);
    }
    void PutString(std::string_view text) { PutBytes(text.data(), text.size()); }
    std::string Take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

// Reads what ByteWriter wrote; once a read runs past the end every later one fails too, so a
// caller may read a whole record and check once.
class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
    template <class T> bool Get(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!ok_ || bytes_.size() - offset_ < sizeof value)
            return ok_ = false;
        std::memcpy(&value, bytes_.data() + offset_, sizeof value);
        offset_ += sizeof value;
        return true;
    }
    // Into a std::string or a byte vector.
    template <class Bytes> bool GetBytes(Bytes& out) {
        std::uint64_t size = 0;
        if (!Get(size) || bytes_.size() - offset_ < size)
            return ok_ = false;
        const char* start = bytes_.data() + offset_;
        out.assign(start, start + size);
        offset_ += size;
        return true;
    }
    bool AtEnd() const { return ok_ && offset_ == bytes_.size(); }

  private:
    std::string_view bytes_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

} // namespace tavlin
