// SPDX-License-Identifier: Apache-2.0
// Reed-Solomon correction: syndromes, error locator (Berlekamp-Massey, seeded with the
// erasures), Chien search for its roots, Forney's formula for the error values.
#include <algorithm>
#include <vector>

#include "ecc200_rs.h"

namespace ecc200::rs {
namespace {

using Poly = std::vector<uint8_t>; // coefficients in value form, lowest degree first

// Exponent sums below 2 * 255 reduced modulo 255 by folding instead of dividing.
inline int Fold255(int x) {
    x = (x >> 8) + (x & 255);
    return x >= 255 ? x - 255 : x;
}

struct Field {
    const RS_CODEC& c;
    uint8_t Mul(uint8_t a, uint8_t b) const {
        if (a == 0 || b == 0)
            return 0;
        return c.Antilog[static_cast<size_t>(Fold255(c.Log[a] + c.Log[b]))];
    }
    uint8_t Div(uint8_t a, uint8_t b) const { // b != 0
        if (a == 0)
            return 0;
        return c.Antilog[static_cast<size_t>(Fold255(c.Log[a] + 255 - c.Log[b]))];
    }
    uint8_t Pow(long exponent) const { // alpha^exponent
        return c.Antilog[static_cast<size_t>(((exponent % 255) + 255) % 255)];
    }
    uint8_t Eval(const Poly& p, uint8_t x) const {
        uint8_t sum = 0;
        for (size_t j = p.size(); j-- > 0;)
            sum = static_cast<uint8_t>(Mul(sum, x) ^ p[j]);
        return sum;
    }
};

struct Location {
    int position; // in the unshortened 255-symbol word
    uint8_t value;
};

// S_i = block(alpha^((fcr + i) * prim)) by Horner's rule; false when all are zero (a clean
// block). The byte loop is outside so that the nroots evaluations run side by side.
bool ComputeSyndromes(const Field& f, const uint8_t* block, int length, Poly& s) {
    const int nroots = f.c.Nroots;
    s.assign(static_cast<size_t>(nroots), 0);
    std::vector<int> rootLogs(static_cast<size_t>(nroots));
    for (int i = 0; i < nroots; ++i)
        rootLogs[static_cast<size_t>(i)] =
            f.c.Log[f.Pow(static_cast<long>(f.c.Fcr + i) * f.c.Prim)];
    for (int p = 0; p < length; ++p) {
        for (int i = 0; i < nroots; ++i) {
            uint8_t& sum = s[static_cast<size_t>(i)];
            const uint8_t scaled =
                sum == 0 ? uint8_t{0}
                         : f.c.Antilog[static_cast<size_t>(
                               Fold255(f.c.Log[sum] + rootLogs[static_cast<size_t>(i)]))];
            sum = static_cast<uint8_t>(scaled ^ block[p]);
        }
    }
    for (uint8_t value : s) {
        if (value != 0)
            return true;
    }
    return false;
}

Poly ShiftUp(const Poly& p) { // x * p(x), truncated to the same length
    Poly out(p.size(), 0);
    std::copy(p.begin(), p.end() - 1, out.begin() + 1);
    return out;
}

// The error-and-erasure locator lambda(x).
Poly FindLocator(const Field& f, const Poly& s, const int* erasures, int erasureCount) {
    const int nroots = f.c.Nroots;
    Poly lambda(static_cast<size_t>(nroots) + 1, 0);
    lambda[0] = 1;
    for (int e = 0; e < erasureCount; ++e) {
        const uint8_t x = f.Pow(static_cast<long>(f.c.Prim) * (254 - erasures[e]));
        for (int j = e + 1; j > 0; --j)
            lambda[static_cast<size_t>(j)] ^= f.Mul(x, lambda[static_cast<size_t>(j) - 1]);
    }
    Poly b = lambda;
    int length = erasureCount;
    for (int r = erasureCount + 1; r <= nroots; ++r) {
        uint8_t delta = 0;
        for (int j = 0; j < r; ++j)
            delta ^= f.Mul(lambda[static_cast<size_t>(j)], s[static_cast<size_t>(r - 1 - j)]);
        if (delta == 0) {
            b = ShiftUp(b);
            continue;
        }
        Poly t = lambda;
        const Poly xb = ShiftUp(b);
        for (size_t j = 0; j < t.size(); ++j)
            t[j] ^= f.Mul(delta, xb[j]);
        if (2 * length <= r + erasureCount - 1) {
            length = r + erasureCount - length;
            for (size_t j = 0; j < b.size(); ++j)
                b[j] = f.Div(lambda[j], delta);
        } else {
            b = xb;
        }
        lambda = std::move(t);
    }
    return lambda;
}

int Degree(const Poly& p) {
    for (int j = static_cast<int>(p.size()) - 1; j > 0; --j) {
        if (p[static_cast<size_t>(j)] != 0)
            return j;
    }
    return 0;
}

// Roots alpha^i of lambda, i = 1..255, as exponents i; stops at deg(lambda) roots.
std::vector<int> ChienSearch(const Field& f, const Poly& lambda, int degree) {
    std::vector<int> roots;
    for (int i = 1; i <= 255 && static_cast<int>(roots.size()) < degree; ++i) {
        if (f.Eval(lambda, f.Pow(i)) == 0)
            roots.push_back(i);
    }
    return roots;
}

// Error values by Forney's formula; false when the formal derivative vanishes at a root.
bool ErrorValues(const Field& f, const Poly& s, const Poly& lambda, int degree,
                 const std::vector<int>& roots, std::vector<Location>& out) {
    const int nroots = f.c.Nroots;
    Poly omega(static_cast<size_t>(std::max(degree, 1)), 0); // S * lambda mod x^nroots
    for (int i = 0; i < degree && i < nroots; ++i)
        for (int j = 0; j <= i; ++j)
            omega[static_cast<size_t>(i)] ^=
                f.Mul(s[static_cast<size_t>(i - j)], lambda[static_cast<size_t>(j)]);
    for (size_t n = roots.size(); n-- > 0;) {
        const int i = roots[n];
        const uint8_t numerator = f.Eval(omega, f.Pow(i));
        uint8_t denominator = 0;
        for (int m = std::min(degree, nroots - 1) & ~1; m >= 0; m -= 2)
            denominator ^=
                f.Mul(lambda[static_cast<size_t>(m) + 1], f.Pow(static_cast<long>(m) * i));
        if (denominator == 0)
            return false;
        const int position = ((i * f.c.Iprim - 1) % 255 + 255) % 255;
        const uint8_t value =
            f.Div(f.Mul(numerator, f.Pow(static_cast<long>(i) * (f.c.Fcr - 1))), denominator);
        out.push_back({position, value});
    }
    return true;
}

} // namespace

int decode_rs_char(const RS_CODEC* codec, uint8_t* block, int* erasurePositions, int erasureCount) {
    const Field f{*codec};
    const int length = codec->Nn - codec->Pad;
    if (erasureCount < 0 || erasureCount > codec->Nroots)
        return -1;
    for (int e = 0; e < erasureCount; ++e) {
        if (erasurePositions[e] < codec->Pad || erasurePositions[e] >= codec->Nn)
            return -1;
    }
    Poly s;
    if (codec->Nroots == 0 || !ComputeSyndromes(f, block, length, s))
        return 0;
    const Poly lambda = FindLocator(f, s, erasurePositions, erasureCount);
    const int degree = Degree(lambda);
    const std::vector<int> roots = ChienSearch(f, lambda, degree);
    // Non-zero syndromes need at least one error; a root count short of the degree means the
    // locator does not factor over the field.
    if (degree == 0 || static_cast<int>(roots.size()) != degree)
        return -1;
    std::vector<Location> locations;
    if (!ErrorValues(f, s, lambda, degree, roots, locations))
        return -1;
    // A location in the shortened (always zero) part of the word cannot be a real error.
    for (const Location& l : locations) {
        if (l.position < codec->Pad)
            return -1;
    }
    for (const Location& l : locations)
        block[l.position - codec->Pad] ^= l.value;
    if (erasurePositions != nullptr) {
        for (size_t n = 0; n < locations.size(); ++n)
            erasurePositions[n] = locations[locations.size() - 1 - n].position;
    }
    return degree;
}

} // namespace ecc200::rs
