// SPDX-License-Identifier: Apache-2.0
// Reed-Solomon codec over GF(2^8) for the ECC200 check words (ISO/IEC 16022, 5.7).
//
// The operations carry the usual codec names but live in ecc200::rs so that they never clash
// with the external codec library linked into the same module.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ecc200::rs {

struct RS_CODEC {
    int SymbolSize = 8;                 // bits per symbol
    int Nn = 255;                       // symbols per unshortened word
    std::array<uint8_t, 256> Antilog{}; // Antilog[i] = alpha^i, Antilog[255] = 0
    std::array<uint8_t, 256> Log{};     // Log[alpha^i] = i, Log[0] = A0
    std::vector<uint8_t> Generator;     // nroots + 1 coefficients in log form, lowest first
    int Nroots = 0;
    int Fcr = 0;
    int Prim = 1;
    int Iprim = 1;
    int Pad = 0;
};

inline constexpr int A0 = 255; // the logarithm of zero
inline constexpr int kEcc200FieldPolynomial = 0x12D;

// None when a parameter is out of range or the polynomial is not primitive.
RS_CODEC* init_rs_char(int symbolSize, int fieldPolynomial, int fcr, int prim, int nroots, int pad);
void free_rs_char(RS_CODEC* codec);
// check receives nroots check words for the 255 - nroots - pad data bytes.
void parity_rs_char(const RS_CODEC* codec, const uint8_t* data, uint8_t* check);
// Corrects the block of 255 - pad bytes in place; returns the number of corrected symbols or
// -1 (block unchanged). Erasure positions count in the unshortened word; when given, the
// found error locations are written back into the array, which must hold nroots entries.
int decode_rs_char(const RS_CODEC* codec, uint8_t* block, int* erasurePositions, int erasureCount);

struct CodecDeleter {
    void operator()(RS_CODEC* codec) const { free_rs_char(codec); }
};
using CodecPtr = std::unique_ptr<RS_CODEC, CodecDeleter>;

// The ECC200 codec for one block shape (field 0x12D, fcr 1, prim 1).
CodecPtr MakeEcc200Codec(int nroots, int blockLength);

} // namespace ecc200::rs
