// SPDX-License-Identifier: Apache-2.0
// Character decoding of Aztec data (ISO/IEC 24778, 7.3.1): Upper, Lower, Mixed, Punct and
// Digit modes with latches, shifts, binary shift and the Punct flag character FLG(n).
#include <algorithm>
#include <string>
#include <string_view>

#include "aztec.h"

namespace aztec {
namespace {

enum class Mode { Upper, Lower, Mixed, Punct, Digit };
enum class Shift { None, Punct, Upper };

// What the decoder expects next: a character word, a binary-shift length or byte, the
// 3-bit FLG(n) argument, or an ECI designator digit.
enum class Phase { Characters, ShortLength, LongLength, Bytes, FlagArgument, EciDigits };

enum class Action { Emit, Latch, ShiftPunct, ShiftUpper, BinaryShift, Flag, None };

struct Character {
    Action action = Action::None;
    Mode latchTo = Mode::Upper;
    uint8_t bytes[2] = {0, 0};
    int byteCount = 0;
};

constexpr Character Emit(int b) {
    return {Action::Emit, Mode::Upper, {uint8_t(b), 0}, 1};
}
constexpr Character EmitPair(int a, int b) {
    return {Action::Emit, Mode::Upper, {uint8_t(a), uint8_t(b)}, 2};
}
constexpr Character Latch(Mode m) {
    return {Action::Latch, m, {0, 0}, 0};
}
constexpr Character Do(Action a) {
    return {a, Mode::Upper, {0, 0}, 0};
}

Character UpperOrLower(int v, bool lower) {
    if (v == 0)
        return Do(Action::ShiftPunct);
    if (v == 1)
        return Emit(' ');
    if (v <= 27)
        return Emit(lower ? v + 95 : v + 63);
    if (v == 28)
        return lower ? Do(Action::ShiftUpper) : Latch(Mode::Lower);
    if (v == 29)
        return Latch(Mode::Mixed);
    if (v == 30)
        return Latch(Mode::Digit);
    return Do(Action::BinaryShift);
}

Character MixedCharacter(int v) {
    static constexpr uint8_t kHigh[] = {64, 92, 94, 95, 96, 124, 126, 127}; // values 20..27
    if (v == 0)
        return Do(Action::ShiftPunct);
    if (v == 1)
        return Emit(' ');
    if (v <= 14)
        return Emit(v - 1);
    if (v <= 19)
        return Emit(v + 12);
    if (v <= 27)
        return Emit(kHigh[v - 20]);
    if (v == 28)
        return Latch(Mode::Lower);
    if (v == 29)
        return Latch(Mode::Upper);
    if (v == 30)
        return Latch(Mode::Punct);
    return Do(Action::BinaryShift);
}

Character PunctCharacter(int v) {
    static constexpr uint8_t kHigh[] = {91, 93, 123, 125}; // values 27..30
    switch (v) {
    case 0:
        return Do(Action::Flag);
    case 1:
        return Emit(13);
    case 2:
        return EmitPair(13, 10);
    case 3:
        return EmitPair('.', ' ');
    case 4:
        return EmitPair(',', ' ');
    case 5:
        return EmitPair(':', ' ');
    default:
        break;
    }
    if (v <= 20)
        return Emit(v + 27);
    if (v <= 26)
        return Emit(v + 37);
    if (v <= 30)
        return Emit(kHigh[v - 27]);
    return Latch(Mode::Upper);
}

Character DigitCharacter(int v) {
    if (v == 0)
        return Do(Action::ShiftPunct);
    if (v == 1)
        return Emit(' ');
    if (v <= 11)
        return Emit(v + 46);
    if (v == 12)
        return Emit(',');
    if (v == 13)
        return Emit('.');
    if (v == 14)
        return Latch(Mode::Upper);
    return Do(Action::ShiftUpper);
}

Character Lookup(Mode table, int v) {
    switch (table) {
    case Mode::Upper:
        return UpperOrLower(v, false);
    case Mode::Lower:
        return UpperOrLower(v, true);
    case Mode::Mixed:
        return MixedCharacter(v);
    case Mode::Punct:
        return PunctCharacter(v);
    case Mode::Digit:
        return DigitCharacter(v);
    }
    return Do(Action::None);
}

struct DecoderState {
    Mode mode = Mode::Upper;
    Mode returnMode = Mode::Upper;
    Shift shift = Shift::None;
    Phase phase = Phase::Characters;
    int remaining = 0; // bytes of a binary run, or ECI digits still to read
    int eciValue = 0;
    int charactersRead = 0;     // character words looked up so far
    bool appendLatches = false; // the message opened with M/L then U/L
    Reading reading = Reading::Lenient;
    Error error = Error::None;
};

// A message that opens with M/L, U/L (a pair no encoder writes otherwise) carries a
// structured-append header (ISO/IEC 24778, 8): an optional message id between spaces, then
// two capitals for the symbol's position and the sequence length (A = 1 ... Z = 26).
void NoteOpening(DecoderState& s, Mode table, int v) {
    constexpr int kModeLatchWord = 29; // M/L in Upper, U/L in Mixed
    if (s.charactersRead == 0)
        s.appendLatches = table == Mode::Upper && v == kModeLatchWord;
    else if (s.charactersRead == 1)
        s.appendLatches = s.appendLatches && table == Mode::Mixed && v == kModeLatchWord;
    ++s.charactersRead;
}

bool Capital(char c) {
    return c >= 'A' && c <= 'Z';
}

// Moves the structured-append header out of the text into its fields; a malformed header
// is left in the text.
void TakeAppendHeader(DecodedData& out) {
    const std::string_view text(out.bytes);
    size_t at = 0;
    std::string id;
    if (!text.empty() && text[0] == ' ') {
        const size_t close = text.find(' ', 1);
        if (close == std::string_view::npos)
            return;
        id.assign(text.substr(1, close - 1));
        at = close + 1;
    }
    if (text.size() < at + 2 || !Capital(text[at]) || !Capital(text[at + 1]))
        return;
    const int position = text[at] - 'A' + 1, count = text[at + 1] - 'A' + 1;
    if (position > count)
        return;
    const int header = static_cast<int>(at + 2);
    out.bytes.erase(0, static_cast<size_t>(header));
    for (auto& eci : out.facts.Ecis)
        eci.Offset = std::max(eci.Offset - header, 0);
    out.facts.SequencePosition = position;
    out.facts.SequenceCount = count;
    out.facts.MessageId = std::move(id);
}

// The symbology identifier a reader transmits (ISO/IEC 24778, symbology identifier
// modifiers): FNC1 first adds 1, ECI designators 3, a structured-append header 6.
std::string SymbologyIdentifier(const symbol_facts::SymbolFacts& facts) {
    const int modifier = (facts.Fnc1 == symbol_facts::Fnc1Position::First ? 1 : 0) +
                         (facts.Ecis.empty() ? 0 : 3) + (facts.SequencePosition > 0 ? 6 : 0);
    return std::string("]z") + "0123456789AB"[modifier];
}

int WordSize(const DecoderState& s) {
    switch (s.phase) {
    case Phase::Bytes:
        return 8;
    case Phase::ShortLength:
        return 5;
    case Phase::LongLength:
        return 11;
    case Phase::FlagArgument:
        return 3;
    case Phase::EciDigits:
        return 4;
    case Phase::Characters:
        break;
    }
    return s.shift == Shift::None && s.mode == Mode::Digit ? 4 : 5;
}

void ApplyCharacter(DecoderState& s, DecodedData& out, const Character& c) {
    switch (c.action) {
    case Action::Emit:
        for (int i = 0; i < c.byteCount; ++i)
            out.bytes.push_back(static_cast<char>(c.bytes[i]));
        break;
    case Action::Latch:
        s.mode = c.latchTo;
        break;
    case Action::ShiftPunct:
    case Action::ShiftUpper:
        s.returnMode = s.mode;
        s.shift = c.action == Action::ShiftPunct ? Shift::Punct : Shift::Upper;
        break;
    case Action::BinaryShift:
        s.phase = Phase::ShortLength;
        break;
    case Action::Flag:
        s.phase = Phase::FlagArgument;
        break;
    case Action::None:
        break;
    }
}

// FLG(n): n = 0 is FNC1 (group separator, nothing in first position: GS1 data); 1..6
// announce an ECI designator of n digits; 7 is reserved (ISO/IEC 24778, 7.3.1.4).
void ApplyFlag(DecoderState& s, DecodedData& out, int n) {
    s.phase = Phase::Characters;
    if (n == 0) {
        if (!out.bytes.empty())
            out.bytes.push_back(29);
        else
            out.facts.Fnc1 = symbol_facts::Fnc1Position::First;
    } else if (n <= 6) {
        s.phase = Phase::EciDigits;
        s.remaining = n;
        s.eciValue = 0;
    } else if (s.reading == Reading::Strict) {
        s.error = Error::BadFlag;
    }
}

// An ECI digit is a Digit-mode word for 0..9 (values 2..11).
void ApplyEciDigit(DecoderState& s, DecodedData& out, int v) {
    if ((v < 2 || v > 11) && s.reading == Reading::Strict)
        s.error = Error::BadFlag;
    s.eciValue = s.eciValue * 10 + std::clamp(v - 2, 0, 9);
    if (--s.remaining <= 0) {
        out.facts.Ecis.push_back({s.eciValue, static_cast<int>(out.bytes.size())});
        s.phase = Phase::Characters;
    }
}

void ProcessWord(DecoderState& s, DecodedData& out, int v) {
    switch (s.phase) {
    case Phase::Bytes:
        out.bytes.push_back(static_cast<char>(v));
        if (--s.remaining <= 0)
            s.phase = Phase::Characters;
        return;
    case Phase::ShortLength:
        s.phase = v > 0 ? Phase::Bytes : Phase::LongLength;
        s.remaining = v;
        return;
    case Phase::LongLength:
        s.phase = Phase::Bytes;
        s.remaining = v + 31;
        return;
    case Phase::FlagArgument:
        ApplyFlag(s, out, v);
        return;
    case Phase::EciDigits:
        ApplyEciDigit(s, out, v);
        return;
    case Phase::Characters:
        break;
    }
    Mode table = s.mode;
    if (s.shift != Shift::None) {
        table = s.shift == Shift::Punct ? Mode::Punct : Mode::Upper;
        s.mode = s.returnMode;
        s.shift = Shift::None;
    }
    NoteOpening(s, table, v);
    const Character c = Lookup(table, v);
    // A binary shift reached through an Upper shift (the way out of Digit mode) returns to
    // the mode it was invoked from: Upper.
    if (c.action == Action::BinaryShift)
        s.mode = table;
    ApplyCharacter(s, out, c);
}

// A writer fills the last codeword with ones, which may read as B/S and a length: a stream
// that stops inside a binary run or a flag sequence is complete only when everything after
// the last whole character is such fill (all ones, shorter than a codeword).
bool EndsCleanly(const DecoderState& s, std::span<const uint8_t> bits, size_t cleanAt, int w) {
    if (s.phase == Phase::Characters || (s.phase == Phase::Bytes && s.remaining <= 0))
        return true;
    const auto tail = bits.subspan(cleanAt);
    return static_cast<int>(tail.size()) < w &&
           std::all_of(tail.begin(), tail.end(), [](uint8_t b) { return b != 0; });
}

} // namespace

Error DecodeCodewords(std::span<const unsigned> codewords, int d, int w, Reading reading,
                      DecodedData& out) {
    out = DecodedData{};
    if (w < 2 || w > 16)
        return Error::Codewords;
    DecoderState state;
    state.reading = reading;
    // The data bits without the stuffed ones (7.3.1.2): a codeword whose first w - 1 bits
    // are equal carries a stuffed last bit.
    std::vector<uint8_t> bits;
    const size_t count = std::min(static_cast<size_t>(std::max(d, 0)), codewords.size());
    for (size_t c = 0; c < count; ++c) {
        const unsigned codeword = codewords[c] & ((1u << w) - 1);
        const unsigned head = codeword >> 1;
        const unsigned headMask = (1u << (w - 1)) - 1;
        const int usedBits = (head == 0 || head == headMask) ? w - 1 : w;
        for (int b = 0; b < usedBits; ++b)
            bits.push_back(static_cast<uint8_t>((codeword >> (w - 1 - b)) & 1u));
    }
    int word = 0;
    int wordBits = 0;
    size_t cleanAt = 0; // where the last whole character ended
    for (size_t i = 0; i < bits.size() && state.error == Error::None; ++i) {
        word = (word << 1) | bits[i];
        if (++wordBits == WordSize(state)) {
            ProcessWord(state, out, word);
            word = 0;
            wordBits = 0;
            if (state.phase == Phase::Characters)
                cleanAt = i + 1;
        }
    }
    if (reading == Reading::Strict) {
        if (state.error == Error::None && !EndsCleanly(state, bits, cleanAt, w))
            state.error = Error::Truncated;
        if (state.error != Error::None) {
            out = DecodedData{};
            return state.error;
        }
    }
    if (state.appendLatches)
        TakeAppendHeader(out);
    out.facts.Identifier = SymbologyIdentifier(out.facts);
    return Error::None;
}

} // namespace aztec
