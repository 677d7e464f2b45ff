// SPDX-License-Identifier: Apache-2.0
// The ASCII function codewords of ECC200 (ISO/IEC 16022, 5.2.4): FNC1, structured append,
// reader programming, the two macros and ECI. They carry facts about the message rather than
// characters; those facts go to DECODED_DATA::Facts, the characters they stand for (the
// group separator, the macro header and trailer) to the text.
#include <optional>
#include <string>
#include <string_view>

#include "decoder_state.h"

namespace ecc200 {
namespace {

constexpr uint8_t kFnc1 = 232;
constexpr uint8_t kStructuredAppend = 233;
constexpr uint8_t kReaderProgramming = 234;
constexpr uint8_t kMacro05 = 236;
constexpr uint8_t kMacro06 = 237;
constexpr uint8_t kEci = 241;

constexpr int kGroupSeparator = 29;
// ISO/IEC 16022, 5.2.4.7: the macros stand for an ISO/IEC 15434 header and trailer.
constexpr std::string_view kMacro05Header = "[)>\x1e"
                                            "05\x1d";
constexpr std::string_view kMacro06Header = "[)>\x1e"
                                            "06\x1d";
constexpr std::string_view kMacroTrailer = "\x1e\x04";

void EmitAll(DecoderState& s, std::string_view bytes) {
    for (const char c : bytes)
        s.Emit(static_cast<unsigned char>(c));
}

bool IsAsciiLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsLetterCodeword(uint8_t c) {
    return IsAsciiLetter(c - 1);
}

bool IsDigitPairCodeword(uint8_t c) {
    return c >= 130 && c <= 229;
}

// FNC1 right behind a single letter or a two-digit number announces an AIM application
// indicator; the letter or the digits stay in the text.
bool IsApplicationIndicator(std::string_view lead) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return (lead.size() == 1 && IsAsciiLetter(lead[0])) ||
           (lead.size() == 2 && digit(lead[0]) && digit(lead[1]));
}

void DecodeAsciiFnc1(DecoderState& s, size_t index) {
    symbol_facts::SymbolFacts& facts = s.out.Facts;
    if (facts.Fnc1 == Fnc1Position::None && index == s.dataStart) {
        facts.Fnc1 = Fnc1Position::First;
        return;
    }
    const bool second = index == s.dataStart + 1 && (IsLetterCodeword(s.codewords[s.dataStart]) ||
                                                     IsDigitPairCodeword(s.codewords[s.dataStart]));
    if (facts.Fnc1 == Fnc1Position::None && second) {
        facts.Fnc1 = Fnc1Position::Second;
        return;
    }
    s.Emit(kGroupSeparator);
}

bool IsFileIdCodeword(uint8_t c) {
    return c >= 1 && c <= 254;
}

// Symbol sequence indicator: position - 1 in the upper four bits, 17 - count in the lower
// four; then the two file identification codewords, each 1..254.
void DecodeStructuredAppend(DecoderState& s, size_t index) {
    if (index != 0)
        return s.Fail(DataFailure::InvalidCodeword);
    if (s.Remaining() < 3)
        return s.Fail(DataFailure::FieldBeyondData);
    const uint8_t sequence = s.codewords[s.position];
    const uint8_t id1 = s.codewords[s.position + 1];
    const uint8_t id2 = s.codewords[s.position + 2];
    const int position = (sequence >> 4) + 1;
    const int count = 17 - (sequence & 0x0F);
    if (count > 16 || position > count || !IsFileIdCodeword(id1) || !IsFileIdCodeword(id2))
        return s.Fail(DataFailure::InvalidCodeword);
    s.position += 3;
    s.dataStart = s.position;
    s.out.Facts.SequencePosition = position;
    s.out.Facts.SequenceCount = count;
    s.out.Facts.FileId = id1 * 256 + id2;
}

// ECI designator from its one to three codewords: 1..127 gives 0..126, 128..191 with one
// more codeword 127..16382, 192..254 with two more 16383..999999.
std::optional<int> ReadEciNumber(DecoderState& s) {
    if (s.Remaining() == 0)
        return std::nullopt;
    const int c1 = s.codewords[s.position++];
    const int extra = c1 <= 127 ? 0 : (c1 <= 191 ? 1 : 2);
    if (c1 == 0 || c1 == 255 || s.Remaining() < static_cast<size_t>(extra))
        return std::nullopt;
    int tail = 0;
    for (int i = 0; i < extra; ++i) {
        const int c = s.codewords[s.position++];
        if (c == 0 || c == 255)
            return std::nullopt;
        tail = tail * 254 + (c - 1);
    }
    if (extra == 0)
        return c1 - 1;
    if (extra == 1)
        return (c1 - 128) * 254 + tail + 127;
    const int number = (c1 - 192) * 64516 + tail + 16383;
    return number <= kLargestEci ? std::optional<int>(number) : std::nullopt;
}

void DecodeEci(DecoderState& s) {
    const std::optional<int> number = ReadEciNumber(s);
    if (!number)
        return s.Fail(DataFailure::InvalidCodeword);
    s.out.Facts.Ecis.push_back({*number, static_cast<int>(s.out.Text.size())});
}

void DecodeMacro(DecoderState& s, size_t index, uint8_t codeword) {
    if (index != s.dataStart)
        return s.Fail(DataFailure::InvalidCodeword);
    s.out.Facts.Macro = codeword == kMacro05 ? 5 : 6;
    EmitAll(s, codeword == kMacro05 ? kMacro05Header : kMacro06Header);
}

void DecodeReaderProgramming(DecoderState& s, size_t index) {
    if (index != s.dataStart)
        return s.Fail(DataFailure::InvalidCodeword);
    s.out.Facts.ReaderProgramming = true;
}

} // namespace

void DecodeFunctionCodeword(DecoderState& s, uint8_t codeword) {
    const size_t index = s.position - 1;
    switch (codeword) {
    case kFnc1:
        return DecodeAsciiFnc1(s, index);
    case kStructuredAppend:
        return DecodeStructuredAppend(s, index);
    case kReaderProgramming:
        return DecodeReaderProgramming(s, index);
    case kMacro05:
    case kMacro06:
        return DecodeMacro(s, index, codeword);
    case kEci:
        return DecodeEci(s);
    default: // 242..253 and 255 are not assigned
        return s.Fail(DataFailure::ReservedCodeword);
    }
}

// In C40 and TEXT the position is judged by characters: FNC1 is first when the scheme was
// latched at the first data codeword and produced nothing yet, second when it produced only
// an application indicator.
void DecodeC40TextFnc1(DecoderState& s) {
    symbol_facts::SymbolFacts& facts = s.out.Facts;
    if (facts.Fnc1 == Fnc1Position::None && s.latchIndex == s.dataStart) {
        const std::string_view lead = std::string_view(s.out.Text).substr(s.latchText);
        if (lead.empty()) {
            facts.Fnc1 = Fnc1Position::First;
            return;
        }
        if (IsApplicationIndicator(lead)) {
            facts.Fnc1 = Fnc1Position::Second;
            return;
        }
    }
    s.Emit(kGroupSeparator);
}

namespace {

// The symbology identifier the reader transmits (ISO/IEC 16022, symbology identifier
// modifiers): "]d1" plain, "]d2" FNC1 first, "]d3" FNC1 second; "]d4" to "]d6" the same
// with ECI designators present.
std::string SymbologyIdentifier(const symbol_facts::SymbolFacts& facts) {
    int modifier = 1;
    if (facts.Fnc1 == Fnc1Position::First)
        modifier = 2;
    else if (facts.Fnc1 == Fnc1Position::Second)
        modifier = 3;
    if (!facts.Ecis.empty())
        modifier += 3;
    return "]d" + std::to_string(modifier);
}

} // namespace

void FinishMessage(DecoderState& s) {
    if (s.out.Facts.Macro != 0 && s.out.Ok())
        EmitAll(s, kMacroTrailer);
    s.out.Facts.Identifier = SymbologyIdentifier(s.out.Facts);
}

} // namespace ecc200
