// SPDX-License-Identifier: Apache-2.0
// What every command starts from: the working folder, its settings and language texts, and
// the choice of modules by name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tavlin/key_file.h"
#include "tavlin/module_table.h"
#include "tavlin/settings.h"

namespace tavlin::cli {

struct ProgramContext {
    std::string WorkDir;   // no trailing '/'
    Settings Config;       // data/config.dat, or the defaults when it cannot be read; its Lang
                           // is the language of the messages (see LoadContext)
    KeyTable Texts;        // read from TextsFile
    std::string TextsFile; // data/text.<Lang>

    // A text of the language file as UTF-8; fallback when the file lacks the key.
    std::string Text(const char* key, const char* fallback) const;
};

// The working folder is workDir when given, otherwise the folder of the executable. Messages
// are in lang when given, else in the user's locale's language, else the settings'.
ProgramContext LoadContext(const std::optional<std::string>& workDir,
                           const std::optional<std::string>& lang);

// Indexes of the loaded modules, in table order, that export exportName: all of them for
// the name "all", otherwise the one whose file name or stem is name. Empty, with the reason
// in error, when none fits.
std::vector<int> ChooseModules(const ModuleTable& modules, const std::string& name,
                               const char* exportName, std::string& error);

// The modules a reading calls, from a table listed but not loaded (ModuleTable::List): only
// the one named is loaded; for "all", the active module of the settings
// (entry active) is, and when it
// offers exportName the others stay unloaded until a picture needs them (ReadingPipeline loads
// them), with a module reading every symbol (RecognizeAll) moved first when readAllFirst.
// Otherwise every module is loaded and chosen as ChooseModules does.
std::vector<int> ChooseReadingModules(ModuleTable& modules, int active, const std::string& name,
                                      const char* exportName, bool readAllFirst,
                                      std::string& error);

// Messages to standard error share one lock with picture loading, which silences the
// standard error stream while a picture is decoded.
void PrintError(const std::string& message);
// The line PrintError writes.
std::string ErrorLine(const std::string& message);
// Writes lines made by ErrorLine to standard error as they are.
void WriteErrorLines(const std::string& lines);

} // namespace tavlin::cli
