// SPDX-License-Identifier: Apache-2.0
// The program's settings and the settings file data/config.dat.
#pragma once

#include <string>
#include <string_view>

#include "tavlin/key_file.h"

namespace tavlin {

struct Settings {
    std::string Lang = "en"; // language code: data/text.<Lang>
    int MaxCodeX = 1600;     // largest prepared picture accepted, in pixels
    int MaxCodeY = 1200;
    int WorkDll = 0; // module entry to activate at start (-1: none)
    int Cells = 2;   // module size in pixels for encoding
    int Block = 400; // block size of the adaptive threshold
    bool Adapt = true;
    bool Zoom = false;
};

// Decimal integer read the way the C library's atol reads it (leading white space, optional
// sign, digits up to the first other character, no digits = 0), saturated to the int range.
int ParseDecimal(std::string_view text);

// Reads the settings file into table. When it can be read the settings are taken over from
// it (a key it lacks keeps the value settings holds, normally the default) and 0 is returned;
// otherwise settings keep their values, the table is untouched and 1 is returned. Values are
// not limited here: the settings dialog enforces its own ranges.
int LoadSettings(const std::string& path, KeyTable& table, Settings& settings);

// The eight lines of the settings file, each ended by carriage return and line feed.
std::string FormatSettings(const Settings& settings);

// The settings file to read: workDir/data/config.dat, unless that folder belongs to an
// installation (the installed programs stand beside it as the install rules put them) or is
// not writable, and the user's own copy exists in UserSettingsFolder().
std::string SettingsFile(const std::string& workDir);

// The settings file to write: workDir/data/config.dat when that folder is the user's to write
// (the build tree, a --workdir), else the user's copy, whose folder is created here; empty
// when neither can be written.
std::string SettingsFileForWriting(const std::string& workDir);

// $XDG_CONFIG_HOME/tavlin, or ~/.config/tavlin when it is unset or not absolute (a relative
// value is to be ignored, as the XDG base directory rules say); empty when neither the
// variable nor HOME is set.
std::string UserSettingsFolder();

// Writes FormatSettings to path under a temporary name in the same folder and renames it over
// path; false (and path untouched) when it cannot be written.
bool WriteSettings(const std::string& path, const Settings& settings);

} // namespace tavlin
