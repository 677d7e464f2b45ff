#include "tavlin/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace tavlin {
namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* OnOff(bool flag) {
    return flag ? "ON" : "OFF";
}

bool Writable(const std::string& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

bool MakeFolder(const std::string& folder) {
    return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace

std::string UserSettingsFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::string(config) + "/tavlin";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/tavlin";
    return {};
}

std::string SettingsFile(const std::string& workDir) {
    const std::string shipped = workDir + "/data/config.dat";
    if (Writable(workDir + "/data"))
        return shipped;
    const std::string folder = UserSettingsFolder();
    const std::string own = folder + "/config.dat";
    return !folder.empty() && access(own.c_str(), R_OK) == 0 ? own : shipped;
}

std::string SettingsFileForWriting(const std::string& workDir) {
    if (Writable(workDir + "/data"))
        return workDir + "/data/config.dat";
    const std::string folder = UserSettingsFolder();
    if (folder.empty())
        return {};
    // ~/.config itself may not exist yet on a fresh account.
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0)
        MakeFolder(folder.substr(0, slash));
    return MakeFolder(folder) ? folder + "/config.dat" : std::string();
}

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
