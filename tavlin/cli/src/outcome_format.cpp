// SPDX-License-Identifier: Apache-2.0
#include "outcome_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tavlin/control_characters.h"
#include "tavlin/reading_output.h"
#include "text_output.h"

namespace tavlin::cli {
namespace {

// "gs1", "eci", "symbology" and "structured_append": null when the module reported none.
std::string SymbolInfoJson(const std::optional<SYMBOL_INFO>& info) {
    if (!info)
        return ",\"gs1\":null,\"eci\":null,\"symbology\":null,\"structured_append\":null";
    std::string json = ",\"gs1\":";
    json += info->Gs1 != 0 ? "true" : "false";
    json += ",\"eci\":[";
    const int listed = std::clamp(info->EciCount, 0, contract::kMaxEciMarks);
    for (int i = 0; i < listed; ++i) {
        json += i == 0 ? "" : ",";
        json += "{\"number\":" + std::to_string(info->Eci[i]) +
                ",\"offset\":" + std::to_string(info->EciOffset[i]) + "}";
    }
    json += "],\"symbology\":";
    json += JsonString(ValidUtf8(std::string(info->Symbology, strnlen(info->Symbology, 4))));
    json += ",\"structured_append\":";
    if (info->SequencePosition > 0)
        json += "{\"position\":" + std::to_string(info->SequencePosition) +
                ",\"count\":" + std::to_string(info->SequenceCount) +
                ",\"file_id\":" + std::to_string(info->FileId) + "}";
    else
        json += "null";
    return json;
}

// The decoded bytes as the program shows them (the core's DisplayText).
std::string TextAsUtf8(const std::string& bytes, const std::optional<SYMBOL_INFO>& info) {
    return DisplayText(bytes, info ? &*info : nullptr);
}

std::string CornersJson(const std::optional<std::array<int, 8>>& corners) {
    if (!corners)
        return "null";
    std::string json = "[";
    for (const int coordinate : *corners)
        json += std::to_string(coordinate) + ",";
    json.back() = ']';
    return json;
}

// The symbology's name from its identifier (ISO/IEC 15424: "]d" Data Matrix, "]z" Aztec).
std::string FormatJson(const std::optional<SYMBOL_INFO>& info) {
    if (!info)
        return "null";
    const std::string_view identifier(info->Symbology, strnlen(info->Symbology, 4));
    if (identifier.rfind("]d", 0) == 0)
        return "\"DataMatrix\"";
    if (identifier.rfind("]z", 0) == 0)
        return "\"Aztec\"";
    return "null";
}

std::string SymbolJson(const SymbolOutcome& symbol) {
    std::string json = "{\"text\":" + JsonString(TextAsUtf8(symbol.Text, symbol.Info));
    json += ",\"bytes\":\"" + Base64(symbol.Text) + "\"";
    json += ",\"format\":" + FormatJson(symbol.Info);
    json += ",\"corners\":" + CornersJson(symbol.Corners);
    json += SymbolInfoJson(symbol.Info);
    json += ",\"module\":" + (symbol.Module.empty() ? "null" : JsonString(symbol.Module));
    return json + "}";
}

} // namespace

std::string Base64(std::string_view bytes) {
    // RFC 4648, section 4: the standard alphabet, padded with '='.
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1)
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2)
            group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::string OutcomeJson(const ReadingOutcome& outcome) {
    const bool read = outcome.Status == ReadingStatus::Read;
    std::string json = "{\"file\":" + JsonString(ValidUtf8(outcome.File));
    // A name that is not UTF-8 cannot be a JSON string as it stands: its exact bytes come
    // beside it, so that the file can be found again.
    if (ValidUtf8(outcome.File) != outcome.File)
        json += ",\"file_bytes\":\"" + Base64(outcome.File) + "\"";
    if (outcome.Page > 0)
        json += ",\"page\":" + std::to_string(outcome.Page);
    json += ",\"result\":" + std::to_string(outcome.Result);
    json += ",\"module\":" + (outcome.Module.empty() ? "null" : JsonString(outcome.Module));
    json += ",\"text\":" + (read ? JsonString(TextAsUtf8(outcome.Text, outcome.Info)) : "null");
    json += ",\"corners\":" + CornersJson(outcome.Corners);
    json += SymbolInfoJson(outcome.Info);
    json += ",\"message\":" + JsonString(outcome.Message);
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", outcome.Milliseconds);
    json += ",\"ms\":";
    json += ms;
    if (outcome.Status == ReadingStatus::Unreadable)
        json += ",\"error\":" + JsonString(ValidUtf8(outcome.Error));
    json += ",\"symbols\":[";
    for (const SymbolOutcome& symbol : outcome.Symbols)
        json += SymbolJson(symbol) + ",";
    if (json.back() == ',')
        json.pop_back();
    json += "]}";
    return json;
}

std::string OutcomeText(const ReadingOutcome& outcome, const std::string& label, bool raw) {
    // Raw bytes of one symbol are exactly the symbol's: a line end added would be taken for
    // part of them. Several symbols' texts still need their labels and line ends apart.
    if (raw && label.empty() && outcome.Symbols.size() <= 1)
        return outcome.Text;
    // Behind a label each text must stay on its one line: its line breaks and other control
    // characters are escaped there.
    std::string lines;
    const auto add = [&](const std::string& bytes, const std::optional<SYMBOL_INFO>& info) {
        lines += label.empty() ? std::string() : label + ": ";
        if (raw)
            lines += bytes;
        else if (label.empty())
            lines += TextAsUtf8(bytes, info);
        else
            lines += EscapeControls(TextAsUtf8(bytes, info));
        lines += "\n";
    };
    if (outcome.Symbols.empty())
        add(outcome.Text, outcome.Info);
    for (const SymbolOutcome& symbol : outcome.Symbols)
        add(symbol.Text, symbol.Info);
    return lines;
}

std::string OutcomeProblem(const ReadingOutcome& outcome, const std::string& label) {
    if (outcome.Status == ReadingStatus::Unreadable)
        return label + ": cannot load the picture: " + outcome.Error;
    std::string line = label + ": not read: " + outcome.Message;
    if (!outcome.Module.empty())
        line += " (" + outcome.Module + ", code " + std::to_string(outcome.Result) + ")";
    else if (outcome.Result < contract::kInternalError)
        line += " (code " + std::to_string(outcome.Result) + ")";
    return line;
}

} // namespace tavlin::cli
