#include "outcome_format.h"

#include <cstdio>

#include "text_output.h"

namespace tavlin::cli {

std::string OutcomeJson(const FileOutcome& outcome) {
    const bool read = outcome.Status == FileStatus::Read;
    std::string json = "{\"file\":" + JsonString(ValidUtf8(outcome.File));
    json += ",\"result\":" + std::to_string(outcome.Result);
    json += ",\"module\":" + (outcome.Module.empty() ? "null" : JsonString(outcome.Module));
    json += ",\"text\":" + (read ? JsonString(Latin1ToUtf8(outcome.Text)) : "null");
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
    std::string line = labelled ? outcome.File + ": " : std::string();
    line += raw ? outcome.Text : Latin1ToUtf8(outcome.Text);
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
