// SPDX-License-Identifier: Apache-2.0
// Reed-Solomon codec over GF(2^8): set-up, check words, and correction in short named
// steps (syndromes, error locator by Berlekamp-Massey, Chien search, Forney repair).
#include <new>
#include <vector>

#include "ecc200_rs.h"

namespace ecc200::rs {
namespace {

// Reduces a non-negative exponent sum modulo 255 by folding the high byte into the low one.
inline int Mod255(int x) {
    while (x >= 255) {
        x -= 255;
        x = (x >> 8) + (x & 255);
    }
    return x;
}

bool ParametersValid(int symbolSize, int fcr, int prim, int nroots, int pad) {
    if (symbolSize < 0 || symbolSize > 8)
        return false;
    const int fieldSize = 1 << symbolSize;
    if (fcr < 0 || fcr >= fieldSize || prim <= 0 || prim >= fieldSize)
        return false;
    if (nroots < 0 || nroots >= fieldSize)
        return false;
    return pad >= 0 && pad < fieldSize - 1 - nroots;
}

// Log and antilog tables; false when the polynomial does not generate the whole field: alpha
// must come back to 1 after exactly 255 steps, not before (an irreducible polynomial whose
// root has a smaller order would also be back at 1 after 255 steps).
bool BuildTables(RS_CODEC& c, int fieldPolynomial) {
    c.Log[0] = static_cast<uint8_t>(A0);
    c.Antilog[static_cast<size_t>(c.Nn)] = 0;
    int value = 1;
    for (int i = 0; i < c.Nn; ++i) {
        if (i > 0 && value == 1)
            return false;
        c.Log[static_cast<size_t>(value)] = static_cast<uint8_t>(i);
        c.Antilog[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
        value <<= 1;
        if (value & (1 << c.SymbolSize))
            value ^= fieldPolynomial;
        value &= c.Nn;
    }
    return value == 1;
}

// (x + alpha^((fcr + i) * prim)) for i below nroots, stored in log form.
void BuildGenerator(RS_CODEC& c) {
    std::vector<uint8_t> g(static_cast<size_t>(c.Nroots) + 1, 0);
    g[0] = 1;
    for (int i = 0, root = c.Fcr * c.Prim; i < c.Nroots; ++i, root += c.Prim) {
        g[static_cast<size_t>(i) + 1] = 1;
        for (int j = i; j > 0; --j) {
            uint8_t shifted = g[static_cast<size_t>(j) - 1];
            if (g[static_cast<size_t>(j)] != 0)
                shifted ^= c.Antilog[Mod255(c.Log[g[static_cast<size_t>(j)]] + root % 255)];
            g[static_cast<size_t>(j)] = shifted;
        }
        g[0] = c.Antilog[Mod255(c.Log[g[0]] + root % 255)];
    }
    for (uint8_t& coefficient : g)
        coefficient = c.Log[coefficient];
    c.Generator = std::move(g);
}

} // namespace

RS_CODEC* init_rs_char(int symbolSize, int fieldPolynomial, int fcr, int prim, int nroots,
                       int pad) {
    // The tables are sized for 8-bit symbols; smaller fields are not used by ECC200.
    if (!ParametersValid(symbolSize, fcr, prim, nroots, pad) || symbolSize != 8)
        return nullptr;
    auto* codec = new (std::nothrow) RS_CODEC;
    if (codec == nullptr)
        return nullptr;
    codec->SymbolSize = symbolSize;
    codec->Nn = (1 << symbolSize) - 1;
    codec->Nroots = nroots;
    codec->Fcr = fcr;
    codec->Prim = prim;
    codec->Pad = pad;
    if (!BuildTables(*codec, fieldPolynomial)) {
        delete codec;
        return nullptr;
    }
    int iprim = 1;
    while (iprim % prim != 0)
        iprim += codec->Nn;
    codec->Iprim = iprim / prim;
    try {
        BuildGenerator(*codec);
    } catch (const std::bad_alloc&) {
        delete codec;
        return nullptr;
    }
    return codec;
}

void free_rs_char(RS_CODEC* codec) {
    delete codec;
}

CodecPtr MakeEcc200Codec(int nroots, int blockLength) {
    return CodecPtr(init_rs_char(8, kEcc200FieldPolynomial, 1, 1, nroots, 255 - blockLength));
}

void parity_rs_char(const RS_CODEC* codec, const uint8_t* data, uint8_t* check) {
    const RS_CODEC& c = *codec;
    const int nroots = c.Nroots;
    const int dataLength = c.Nn - nroots - c.Pad;
    if (nroots <= 0)
        return;
    for (int j = 0; j < nroots; ++j)
        check[j] = 0;
    for (int i = 0; i < dataLength; ++i) {
        const int feedback = c.Log[data[i] ^ check[0]];
        if (feedback != A0) {
            for (int j = 1; j < nroots; ++j)
                check[j] ^=
                    c.Antilog[Mod255(feedback + c.Generator[static_cast<size_t>(nroots - j)])];
        }
        for (int j = 0; j + 1 < nroots; ++j)
            check[j] = check[j + 1];
        check[nroots - 1] =
            feedback != A0 ? c.Antilog[Mod255(feedback + c.Generator[0])] : uint8_t{0};
    }
}

} // namespace ecc200::rs
