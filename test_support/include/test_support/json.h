// SPDX-License-Identifier: Apache-2.0
// The program's JSON output as the tests read it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "test_support/run_program.h"

namespace test_support {

// A JSON value, as far as the program's output needs: null, bool, number, string, array,
// object. Parse rejects anything that is not exactly one well-formed value.
struct Json {
    // A default-made Json is null, the first alternative. Every number is a double, so whole
    // numbers are exact only up to 2^53. Objects iterate in key order, not in the order of the
    // text.
    std::variant<std::nullptr_t, bool, double, std::string, std::vector<Json>,
                 std::map<std::string, Json>>
        Value;

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(Value); }
    // Like the three accessors below, throws std::bad_variant_access when the value is of another
    // kind, so a wrong type in the output shows up at once instead of reading as 0 or empty.
    double Number() const { return std::get<double>(Value); }
    const std::string& String() const { return std::get<std::string>(Value); }
    const std::vector<Json>& Array() const { return std::get<std::vector<Json>>(Value); }
    const std::map<std::string, Json>& Object() const {
        return std::get<std::map<std::string, Json>>(Value);
    }
    // A missing key throws std::out_of_range. Nothing is inserted, unlike std::map's own
    // operator[].
    const Json& operator[](const std::string& key) const { return Object().at(key); }

    // The helpers share one cursor, at, and each moves it past what it consumed. For {"a":1} x the
    // value ends at 7, the space is skipped to 8, and 8 is not the size 9, so the text is
    // rejected.
    static std::optional<Json> Parse(const std::string& text) {
        std::size_t at = 0;
        auto value = ParseValue(text, at);
        SkipSpace(text, at);
        if (!value || at != text.size())
            return std::nullopt;
        return value;
    }

  private:
    static void SkipSpace(const std::string& t, std::size_t& at) {
        while (at < t.size() && (t[at] == ' ' || t[at] == '\t' || t[at] == '\n' || t[at] == '\r'))
            ++at;
    }
    // Moves the cursor only on a full match, so ParseValue can try one word after another from the
    // same place. compare stops at the end of the text, so a cut-off word simply differs.
    static bool Literal(const std::string& t, std::size_t& at, const char* word) {
        const std::string w = word;
        if (t.compare(at, w.size(), w) != 0)
            return false;
        at += w.size();
        return true;
    }
    // Four hex digits reach 0xFFFF at most, so three bytes are enough. 0x20AC becomes E2 82 AC.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // The caller must make sure that at is inside the text. On success the cursor is just past the
    // closing quote.
    static std::optional<std::string> ParseString(const std::string& t, std::size_t& at) {
        std::string out;
        if (t[at++] != '"')
            return std::nullopt;
        while (at < t.size() && t[at] != '"') {
            // Unsigned, because where char is signed the bytes of UTF-8 letters would be negative
            // and fail the control character test below.
            const unsigned char c = static_cast<unsigned char>(t[at++]);
            if (c < 0x20)
                return std::nullopt; // control characters must be escaped
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at >= t.size())
                return std::nullopt;
            const char e = t[at++];
            // The two strings run in parallel: n is at index 5 of the first, the line feed at
            // index 5 of the second.
            const std::string simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (const auto k = simple.find(e); k != std::string::npos) {
                out += meaning[k];
            } else if (e == 'u' && at + 4 <= t.size()) {
                AppendUtf8(out, static_cast<unsigned>(std::stoul(t.substr(at, 4), nullptr, 16)));
                at += 4;
            } else {
                return std::nullopt;
            }
        }
        // The loop also ends when the text runs out, which means the closing quote is missing.
        if (at >= t.size())
            return std::nullopt;
        ++at;
        return out;
    }
    static std::optional<Json> ParseValue(const std::string& t, std::size_t& at) {
        SkipSpace(t, at);
        if (at >= t.size())
            return std::nullopt;
        const char c = t[at];
        if (Literal(t, at, "null"))
            return Json{nullptr};
        if (Literal(t, at, "true"))
            return Json{true};
        if (Literal(t, at, "false"))
            return Json{false};
        if (c == '"') {
            auto s = ParseString(t, at);
            return s ? std::optional<Json>(Json{*s}) : std::nullopt;
        }
        if (c == '[' || c == '{')
            return ParseContainer(t, at);
        std::size_t used = 0;
        try {
            // The copy is limited to 40 characters so that a number does not copy the whole rest
            // of the text. used tells how many of them belong to the number.
            const double number = std::stod(t.substr(at, 40), &used);
            at += used;
            return Json{number};
        } catch (...) {
            // stod throws both when no number starts here and when it is out of double's range.
            return std::nullopt;
        }
    }
    // Calls ParseValue for each element, which comes back here for nested containers. The cursor
    // must be on the opening bracket.
    static std::optional<Json> ParseContainer(const std::string& t, std::size_t& at) {
        const bool isArray = t[at++] == '[';
        const char close = isArray ? ']' : '}';
        std::vector<Json> items;
        std::map<std::string, Json> members;
        SkipSpace(t, at);
        // Emptiness is settled before the loop, since the loop demands an element on every pass.
        // That is also why [1,] fails: after the comma, ParseValue meets the bracket.
        if (at < t.size() && t[at] == close) {
            ++at;
        } else {
            for (;;) {
                SkipSpace(t, at);
                std::string key;
                if (!isArray) {
                    // The quote is checked first because ParseString reads a character without
                    // testing for the end.
                    auto k = at < t.size() && t[at] == '"' ? ParseString(t, at) : std::nullopt;
                    SkipSpace(t, at);
                    if (!k || at >= t.size() || t[at++] != ':')
                        return std::nullopt;
                    key = *k;
                }
                auto v = ParseValue(t, at);
                if (!v)
                    return std::nullopt;
                if (isArray)
                    items.push_back(*v);
                else if (!members.emplace(key, *v).second)
                    return std::nullopt; // a key twice
                SkipSpace(t, at);
                if (at >= t.size())
                    return std::nullopt;
                if (t[at] == close) {
                    ++at;
                    break;
                }
                if (t[at++] != ',')
                    return std::nullopt;
            }
        }
        if (isArray)
            return Json{items};
        return Json{members};
    }
};

// Every line of the output parsed; a line that is not JSON fails the test through nullopt.
inline std::vector<std::optional<Json>> JsonLines(const RunResult& run) {
    // Keeps one entry per output line, in order, so an index here is also the line's index in
    // OutLines.
    std::vector<std::optional<Json>> objects;
    for (const std::string& line : run.OutLines())
        objects.push_back(Json::Parse(line));
    return objects;
}

} // namespace test_support
