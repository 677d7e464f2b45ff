#include "tavlin/settings.h"

#include <climits>
#include <fstream>

namespace tavlin {
namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* OnOff(bool flag) {
    return flag ? "ON" : "OFF";
}

} // namespace

int ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // saturate, keep reading digits
    }
    if (negative)
        return value > INT_MAX ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int LoadSettings(const std::string& path, KeyTable& table, Settings& settings) {
    if (table.ReadKeyFile(path) != 0)
        return 1;
    const std::string lang = table.GetText("LANG");
    settings.Lang = lang.size() < 4 ? lang : std::string("en");
    settings.MaxCodeX = ParseDecimal(table.GetText("MAXCODEX"));
    settings.MaxCodeY = ParseDecimal(table.GetText("MAXCODEY"));
    settings.WorkDll = ParseDecimal(table.GetText("WORKDLL"));
    settings.Cells = ParseDecimal(table.GetText("CELLS"));
    settings.Block = ParseDecimal(table.GetText("BLOCK"));
    settings.Adapt = table.GetText("ADAPT") == "ON";
    settings.Zoom = table.GetText("ZOOM") == "ON";
    return 0;
}

std::string FormatSettings(const Settings& s) {
    std::string out;
    out += "LANG=" + s.Lang + "\r\n";
    out += "MAXCODEX=" + std::to_string(s.MaxCodeX) + "\r\n";
    out += "MAXCODEY=" + std::to_string(s.MaxCodeY) + "\r\n";
    out += "WORKDLL=" + std::to_string(s.WorkDll) + "\r\n";
    out += "CELLS=" + std::to_string(s.Cells) + "\r\n";
    out += std::string("ZOOM=") + OnOff(s.Zoom) + "\r\n";
    out += std::string("ADAPT=") + OnOff(s.Adapt) + "\r\n";
    out += "BLOCK=" + std::to_string(s.Block) + "\r\n";
    return out;
}

bool WriteSettings(const std::string& path, const Settings& settings) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return false;
    out << FormatSettings(settings);
    out.close();
    return !out.fail();
}

} // namespace tavlin
