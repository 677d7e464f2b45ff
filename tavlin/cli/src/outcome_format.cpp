#include "outcome_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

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
std::string ShownText(const FileOutcome& outcome) {
    return DisplayText(outcome.Text, outcome.Info ? &*outcome.Info : nullptr);
}

} // namespace

std::string OutcomeJson(const FileOutcome& outcome) {
    const bool read = outcome.Status == FileStatus::Read;
    std::string json = "{\"file\":" + JsonString(ValidUtf8(outcome.File));
    json += ",\"result\":" + std::to_string(outcome.Result);
    json += ",\"module\":" + (outcome.Module.empty() ? "null" : JsonString(outcome.Module));
    json += ",\"text\":" + (read ? JsonString(ShownText(outcome)) : "null");
    json += ",\"corners\":";
    if (outcome.Corners) {
        json += "[";
        for (const int coordinate : *outcome.Corners) {
            json += std::to_string(coordinate);
            json += ',';
        }
        json.back() = ']';
    } else {
        json += "null";
    }
    json += SymbolInfoJson(outcome.Info);
    json += ",\"message\":" + JsonString(outcome.Message);
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", outcome.Milliseconds);
    json += ",\"ms\":";
    json += ms;
    if (outcome.Status == FileStatus::Unreadable)
        json += ",\"error\":" + JsonString(ValidUtf8(outcome.Error));
    json += "}";
    return json;
}

std::string OutcomeText(const FileOutcome& outcome, bool labelled, bool raw) {
    // Raw bytes of one picture are exactly the symbol's: a line end added would be taken for
    // part of them. Several pictures' texts still need their labels and line ends apart.
    if (raw && !labelled)
        return outcome.Text;
    std::string line = labelled ? outcome.File + ": " : std::string();
    line += raw ? outcome.Text : ShownText(outcome);
    line += "\n";
    return line;
}

std::string OutcomeProblem(const FileOutcome& outcome) {
    if (outcome.Status == FileStatus::Unreadable)
        return outcome.File + ": cannot load the picture: " + outcome.Error;
    std::string line = outcome.File + ": not read: " + outcome.Message;
    if (!outcome.Module.empty())
        line += " (" + outcome.Module + ", code " + std::to_string(outcome.Result) + ")";
    return line;
}

} // namespace tavlin::cli
