// SPDX-License-Identifier: Apache-2.0
// GS1 element strings (GS1 standard, sections 3.2 and 7.8): application identifiers,
// their data lengths and character sets, check digits, and the elements of predefined length
// that need no separator behind them.
#include "gs1_elements.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace symbol_writer {
namespace {

enum class Charset { Numeric, Alphanumeric };

// How an element's data holds a date YYMMDD: not at all, or in its first six digits, where
// some elements write the day 00 for "the whole month" and others must name a day.
enum class DateKind { None, DayOrWholeMonth, Day };

// One family of application identifiers: those that begin with Prefix and have AiDigits
// digits in all. Data of MinLength..MaxLength characters; Check: the data ends in a GS1
// check digit.
struct AI_RULE {
    const char* Prefix;
    int AiDigits;
    int MinLength;
    int MaxLength;
    Charset Set;
    bool Check;
    DateKind Date = DateKind::None;
    const char* Title = nullptr; // the element's data title, where a message needs it
};

constexpr Charset N = Charset::Numeric;
constexpr Charset X = Charset::Alphanumeric;
constexpr DateKind YYMMD0 = DateKind::DayOrWholeMonth;
constexpr DateKind YYMMDD = DateKind::Day;

// Longest prefix first where families overlap (e.g. "8001" before "80").
constexpr AI_RULE kRules[] = {
    {"00", 2, 18, 18, N, true},
    {"01", 2, 14, 14, N, true},
    {"02", 2, 14, 14, N, true},
    {"03", 2, 14, 14, N, false},
    {"04", 2, 16, 16, N, false},
    {"10", 2, 1, 20, X, false},
    {"11", 2, 6, 6, N, false, YYMMD0, "PROD DATE"},
    {"12", 2, 6, 6, N, false, YYMMD0, "DUE DATE"},
    {"13", 2, 6, 6, N, false, YYMMD0, "PACK DATE"},
    {"15", 2, 6, 6, N, false, YYMMD0, "BEST BEFORE"},
    {"16", 2, 6, 6, N, false, YYMMD0, "SELL BY"},
    {"17", 2, 6, 6, N, false, YYMMD0, "USE BY OR EXPIRY"},
    {"20", 2, 2, 2, N, false},
    {"21", 2, 1, 20, X, false},
    {"22", 2, 1, 20, X, false},
    {"235", 3, 1, 28, X, false},
    {"240", 3, 1, 30, X, false},
    {"241", 3, 1, 30, X, false},
    {"242", 3, 1, 6, N, false},
    {"243", 3, 1, 20, X, false},
    {"250", 3, 1, 30, X, false},
    {"251", 3, 1, 30, X, false},
    {"253", 3, 14, 30, X, false},
    {"254", 3, 1, 20, X, false},
    {"255", 3, 14, 25, N, false},
    {"30", 2, 1, 8, N, false},
    {"31", 4, 6, 6, N, false},
    {"32", 4, 6, 6, N, false},
    {"33", 4, 6, 6, N, false},
    {"34", 4, 6, 6, N, false},
    {"35", 4, 6, 6, N, false},
    {"36", 4, 6, 6, N, false},
    {"37", 2, 1, 8, N, false},
    {"390", 4, 1, 15, N, false},
    {"391", 4, 4, 18, N, false},
    {"392", 4, 1, 15, N, false},
    {"393", 4, 4, 18, N, false},
    {"394", 4, 4, 4, N, false},
    {"395", 4, 6, 6, N, false},
    {"400", 3, 1, 30, X, false},
    {"401", 3, 1, 30, X, false},
    {"402", 3, 17, 17, N, true},
    {"403", 3, 1, 30, X, false},
    {"41", 3, 13, 13, N, true},
    {"420", 3, 1, 20, X, false},
    {"421", 3, 4, 12, X, false},
    {"422", 3, 3, 3, N, false},
    {"423", 3, 4, 15, N, false},
    {"424", 3, 3, 3, N, false},
    {"425", 3, 4, 15, N, false},
    {"426", 3, 3, 3, N, false},
    {"427", 3, 1, 3, X, false},
    {"7001", 4, 13, 13, N, false},
    {"7006", 4, 6, 6, N, false, YYMMDD, "FIRST FREEZE DATE"},
    {"70", 4, 1, 30, X, false},
    {"71", 3, 1, 20, X, false},
    {"72", 4, 1, 30, X, false},
    {"8001", 4, 14, 14, N, false},
    {"8005", 4, 6, 6, N, false},
    {"8006", 4, 18, 18, N, false},
    {"8017", 4, 18, 18, N, true},
    {"8018", 4, 18, 18, N, true},
    {"8026", 4, 18, 18, N, false},
    {"80", 4, 1, 50, X, false},
    {"81", 4, 1, 70, X, false},
    {"82", 4, 1, 70, X, false},
    {"90", 2, 1, 30, X, false},
    {"91", 2, 1, 90, X, false},
    {"92", 2, 1, 90, X, false},
    {"93", 2, 1, 90, X, false},
    {"94", 2, 1, 90, X, false},
    {"95", 2, 1, 90, X, false},
    {"96", 2, 1, 90, X, false},
};
// 97..99 share the rule of 91..96.
constexpr AI_RULE kCompanyInternal{"9", 2, 1, 90, X, false};

// The elements whose length the GS1 standard predefines by their first two
// digits (figure 7.8.5-1): no separator follows them.
bool HasPredefinedLength(std::string_view ai) {
    static constexpr std::array<const char*, 22> kPrefixes{
        "00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
        "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41"};
    return std::any_of(kPrefixes.begin(), kPrefixes.end(),
                       [&](const char* p) { return ai.substr(0, 2) == p; });
}

const AI_RULE* RuleOf(std::string_view digits) {
    for (const AI_RULE& rule : kRules) {
        if (digits.substr(0, std::strlen(rule.Prefix)) == rule.Prefix)
            return &rule;
    }
    if (digits.size() >= 2 && digits[0] == '9' && digits[1] >= '7')
        return &kCompanyInternal;
    return nullptr;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// GS1 AI encodable character set 82 (GS1 standard, figure 7.11-1). A view, not strchr,
// which would find NUL as the list's terminator.
bool InSet82(char c) {
    constexpr std::string_view kPunctuation = "!\"%&'()*+,-./:;<=>?_";
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) ||
           kPunctuation.find(c) != std::string_view::npos;
}

// The GS1 check digit: weights 3 and 1 alternating from the digit before it, modulo 10.
char CheckDigitOf(std::string_view digits) {
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string Named(std::string_view ai, const std::string& what) {
    return "GS1 element (" + std::string(ai) + "): " + what;
}

std::string CheckLength(std::string_view ai, const AI_RULE& rule, std::string_view data) {
    const int length = static_cast<int>(data.size());
    if (length >= rule.MinLength && length <= rule.MaxLength)
        return {};
    const std::string expected =
        rule.MinLength == rule.MaxLength
            ? std::to_string(rule.MinLength)
            : std::to_string(rule.MinLength) + " to " + std::to_string(rule.MaxLength);
    return Named(ai, expected + " characters expected, " + std::to_string(length) + " given");
}

// A refused character as the message shows it: itself when printable, else its byte value,
// so that a control character never reaches the message as it is.
std::string Shown(char c) {
    const auto byte = static_cast<uint8_t>(c);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(byte));
    if (byte < 32 || byte == 127)
        return std::string("control character ") + hex;
    if (byte > 127)
        return std::string("byte ") + hex;
    return "character '" + std::string(1, c) + "'";
}

std::string CheckCharacters(std::string_view ai, const AI_RULE& rule, std::string_view data) {
    for (char c : data) {
        if (rule.Set == Charset::Numeric ? !IsDigit(c) : !InSet82(c))
            return Named(ai, std::string(rule.Set == Charset::Numeric ? "digits only, " : "") +
                                 Shown(c) + " is not allowed");
    }
    return {};
}

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // YY stands for a year within about fifty years of today, where every year divisible by
    // 4 is a leap year.
    return month == 2 && year % 4 == 0 ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// The date YYMMDD that begins a date element's data (digits only by now).
std::string CheckDate(std::string_view ai, const AI_RULE& rule, std::string_view data) {
    if (rule.Date == DateKind::None || data.size() < 6)
        return {};
    const auto twoDigits = [&](size_t at) { return (data[at] - '0') * 10 + (data[at + 1] - '0'); };
    const int year = twoDigits(0), month = twoDigits(2), day = twoDigits(4);
    const std::string named = "GS1 element (" + std::string(ai) + ") " + rule.Title + ": " +
                              std::string(data.substr(0, 6));
    if (month < 1 || month > 12)
        return named + " is not a date YYMMDD, there is no month " + std::to_string(month);
    if (day == 0 && rule.Date == DateKind::DayOrWholeMonth)
        return {}; // the whole month
    if (day < 1 || day > DaysInMonth(year, month))
        return named + " is not a date YYMMDD, month " + std::to_string(month) + " has no day " +
               std::to_string(day);
    return {};
}

// Checks one element's data against its rule; empty when it is valid.
std::string CheckData(std::string_view ai, const AI_RULE& rule, std::string_view data) {
    std::string error = CheckLength(ai, rule, data);
    if (error.empty())
        error = CheckCharacters(ai, rule, data);
    if (error.empty() && rule.Check) {
        const char expected = CheckDigitOf(data.substr(0, data.size() - 1));
        if (data.back() != expected)
            error = Named(ai, std::string("check digit is ") + data.back() + ", " + expected +
                                  " expected");
    }
    return error.empty() ? CheckDate(ai, rule, data) : error;
}

struct Element {
    std::string Ai;
    std::string Data;
};

// The printed form: "(AI)data" repeated. A '(' inside the data is taken as the start of the
// next element only when digits and ')' follow it.
std::string SplitPrinted(std::string_view input, std::vector<Element>& elements) {
    size_t at = 0;
    while (at < input.size()) {
        if (input[at] != '(')
            return "GS1: '(' expected at character " + std::to_string(at + 1);
        const size_t close = input.find(')', at);
        if (close == std::string_view::npos)
            return "GS1: ')' missing after '(' at character " + std::to_string(at + 1);
        Element e;
        e.Ai = std::string(input.substr(at + 1, close - at - 1));
        size_t next = close + 1;
        while (next < input.size()) {
            if (input[next] == '(') {
                const size_t c = input.find(')', next);
                const std::string_view inside =
                    c == std::string_view::npos ? "" : input.substr(next + 1, c - next - 1);
                if (inside.size() >= 2 && inside.size() <= 4 &&
                    std::all_of(inside.begin(), inside.end(), IsDigit))
                    break;
            }
            ++next;
        }
        e.Data = std::string(input.substr(close + 1, next - close - 1));
        elements.push_back(std::move(e));
        at = next;
    }
    return {};
}

// Raw element strings: the AI's length from its rule, predefined lengths taken as they are,
// the others running to the next GS or the end.
std::string SplitRaw(std::string_view input, std::vector<Element>& elements) {
    size_t at = 0;
    while (at < input.size() && input[at] == kGroupSeparator)
        ++at;
    while (at < input.size()) {
        const AI_RULE* rule = RuleOf(input.substr(at, 4));
        if (rule == nullptr || at + rule->AiDigits > input.size())
            return "GS1: no application identifier begins with \"" +
                   std::string(input.substr(at, 4)) + "\"";
        Element e;
        e.Ai = std::string(input.substr(at, static_cast<size_t>(rule->AiDigits)));
        at += static_cast<size_t>(rule->AiDigits);
        size_t end = input.find(kGroupSeparator, at);
        if (HasPredefinedLength(e.Ai))
            end = std::min(end, at + static_cast<size_t>(rule->MaxLength));
        end = std::min(end, input.size());
        e.Data = std::string(input.substr(at, end - at));
        elements.push_back(std::move(e));
        at = end;
        while (at < input.size() && input[at] == kGroupSeparator)
            ++at;
    }
    return {};
}

} // namespace

Gs1Elements ParseGs1(std::string_view input) {
    Gs1Elements result;
    std::vector<Element> elements;
    result.Error = !input.empty() && input[0] == '(' ? SplitPrinted(input, elements)
                                                     : SplitRaw(input, elements);
    if (result.Ok() && elements.empty())
        result.Error = "GS1: no element given";
    for (size_t i = 0; i < elements.size() && result.Ok(); ++i) {
        const Element& e = elements[i];
        const AI_RULE* rule = RuleOf(e.Ai);
        if (e.Ai.empty() || !std::all_of(e.Ai.begin(), e.Ai.end(), IsDigit) || rule == nullptr ||
            static_cast<int>(e.Ai.size()) != rule->AiDigits) {
            result.Error = "GS1: (" + e.Ai + ") is not an application identifier";
            break;
        }
        result.Error = CheckData(e.Ai, *rule, e.Data);
        if (!result.Ok())
            break;
        result.Elements += e.Ai + e.Data;
        if (i + 1 < elements.size() && !HasPredefinedLength(e.Ai))
            result.Elements += kGroupSeparator;
    }
    if (!result.Ok())
        result.Elements.clear();
    return result;
}

} // namespace symbol_writer
