// SPDX-License-Identifier: Apache-2.0
// What every module does at its boundary, written once: taking the caller's picture over,
// checking it, and copying a successful reading out (text, corners, SYMBOL_INFO).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lisomat.h"
#include "module_contract.h"
#include "symbol_facts.h"

namespace contract {

// The picture hand-over of Recognize, RecognizeEx and Decode. The prepared picture passes to
// the module, which releases its buffer through the image library's DeleteByte before it
// returns, on every path, when and only when Valid is 1. A record with Valid 0 describes no
// buffer the caller gave away: its other fields may be unset, so it is neither read nor
// released. Only the library that allocated a pixel buffer may free it (its own heap), and
// the caller never touches the buffer after the call, so the release is exactly once here.
class PictureHandOver {
  public:
    explicit PictureHandOver(const lisomat::IMG& picture) noexcept
        : data_(picture.Valid == 1 ? picture.Data : nullptr) {}
    PictureHandOver(const PictureHandOver&) = delete;
    PictureHandOver& operator=(const PictureHandOver&) = delete;
    ~PictureHandOver() {
        if (data_ != nullptr)
            lisomat::DeleteByte(data_);
    }

  private:
    unsigned char* data_;
};

// Runs read() with the picture handed over: the picture is released however read() ends, and
// an exception becomes kInternalError, since none may cross the module boundary.
template <class Read> int ReadHandedOverPicture(const lisomat::IMG& picture, Read&& read) noexcept {
    const PictureHandOver handOver(picture);
    try {
        return read();
    } catch (...) {
        return kInternalError;
    }
}

// A picture the modules can walk without leaving its buffer: valid, one gray byte per pixel,
// rows at least as long as the width.
bool UsableGrayPicture(const lisomat::IMG& picture);

// Copies bytes (they may hold NUL) into a caller's buffer of size bytes, cut to size - 1 and
// NUL-terminated; returns the bytes copied. Nothing when text is null or size not positive.
int CopyText(std::span<const uint8_t> bytes, char* text, int size);
int CopyText(std::string_view bytes, char* text, int size);

// The four corners into points[0..7] (x0, y0, ..., x3, y3); nothing when points is null.
void CopyCorners(std::span<const lisomat::C_POINT, 4> corners, int* points);

// A decoded symbol's facts as SYMBOL_INFO states them for a text of textLength bytes handed
// out (after CopyText's cut; an ECI offset never points past it). Fills the caller's record
// up to its Size (a record grows at its end, and the caller's Size says how much of it the
// caller knows); leaves Size alone. Nothing when info is null or Size is not positive.
void FillSymbolInfo(const symbol_facts::SymbolFacts& facts, int textLength, SYMBOL_INFO* info);

} // namespace contract
