// SPDX-License-Identifier: Apache-2.0
// What a decoded symbol states besides its text, as every symbology's decoder states it: one
// record, filled by the codec that decoded the symbol and read by everyone after it. It knows
// no symbology's rules and no module boundary, so the codecs and the module support can share
// it without depending on each other.
#pragma once

#include <string>
#include <vector>

namespace symbol_facts {

// Where FNC1 stands in the message.
enum class Fnc1Position {
    None,
    First,  // the first data character: GS1 data
    Second, // right behind a letter or a two-digit number: an AIM application indicator
};

// An ECI designator and the byte offset in the text from which it applies; the text bytes
// themselves pass unchanged.
struct EciMark {
    int Number = 0;
    int Offset = 0;

    friend bool operator==(const EciMark&, const EciMark&) = default;
};

struct SymbolFacts {
    std::string Identifier; // symbology identifier as a reader transmits it, e.g. "]d1", "]z0"
    Fnc1Position Fnc1 = Fnc1Position::None;
    bool ReaderProgramming = false;
    int Macro = 0; // 5 or 6: the text carries an ISO/IEC 15434 header and trailer
    // Structured append: this symbol's position 1..16 in a sequence of Count symbols; 0 when
    // the message is not part of one.
    int SequencePosition = 0;
    int SequenceCount = 0;
    int FileId = 0;            // a numeric file identification (Data Matrix), else 0
    std::string MessageId;     // a textual message identification (Aztec), else empty
    std::vector<EciMark> Ecis; // in data order
};

} // namespace symbol_facts
