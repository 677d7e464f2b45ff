// SPDX-License-Identifier: Apache-2.0
#include "tavlin/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "tavlin/work_dir.h"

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

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Settings go to the user's folder when the working folder's own cannot take them or must not.
bool UsesOwnFolder(const std::string& workDir) {
    return IsInstalledWorkDir(workDir) || !Writable(workDir + "/data");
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
    std::string shipped = workDir + "/data/config.dat";
    if (!UsesOwnFolder(workDir))
        return shipped;
    const std::string folder = UserSettingsFolder();
    const std::string own = folder + "/config.dat";
    return !folder.empty() && access(own.c_str(), R_OK) == 0 ? own : shipped;
}

std::string SettingsFileForWriting(const std::string& workDir) {
    if (!UsesOwnFolder(workDir))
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
    // A key the file lacks keeps the value settings had (the defaults), so that a file written
    // by hand or by an older version never turns into limits of 0 once it is written back.
    const auto number = [&](const char* key, int& field) {
        if (const auto value = table.Find(key))
            field = ParseDecimal(*value);
    };
    const auto flag = [&](const char* key, bool& field) {
        if (const auto value = table.Find(key))
            field = *value == "ON";
    };
    if (const auto lang = table.Find("LANG"))
        settings.Lang = lang->size() < 4 ? *lang : std::string("en");
    number("MAXCODEX", settings.MaxCodeX);
    number("MAXCODEY", settings.MaxCodeY);
    number("WORKDLL", settings.WorkDll);
    number("CELLS", settings.Cells);
    number("BLOCK", settings.Block);
    flag("ADAPT", settings.Adapt);
    flag("ZOOM", settings.Zoom);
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
    // Written beside the file under a temporary name and renamed over it, so that a crash or a
    // full disk leaves the old settings whole rather than a truncated file.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const std::string bytes = FormatSettings(settings);
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    fchmod(fd, 0644); // mkstemp's 0600 would hide the settings from other readers
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace tavlin
