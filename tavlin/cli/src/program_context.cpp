// SPDX-License-Identifier: Apache-2.0
#include "program_context.h"

#include <cstdio>

#include "output_lock.h"
#include "tavlin/message_language.h"
#include "tavlin/recognize_all.h"
#include "tavlin/text_encoding.h"
#include "tavlin/work_dir.h"

namespace tavlin::cli {

// An entry that is present but empty counts as missing. A value from the table is converted from
// code page 1251, while fallback is copied as it stands and so has to be UTF-8 already.
std::string ProgramContext::Text(const char* key, const char* fallback) const {
    const std::string value = Texts.GetText(key);
    return value.empty() ? std::string(fallback) : Cp1251ToUtf8(value);
}

ProgramContext LoadContext(const std::optional<std::string>& workDir,
                           const std::optional<std::string>& lang) {
    ProgramContext context;
    context.WorkDir = workDir ? *workDir : DefaultWorkDir(ExecutableDir());
    // Stopping at one character keeps the root folder "/" whole; "/opt/t//" becomes "/opt/t",
    // ready for the "/data/..." added below.
    while (context.WorkDir.size() > 1 && context.WorkDir.back() == '/')
        context.WorkDir.pop_back();
    KeyTable settingsTable;
    LoadSettings(SettingsFile(context.WorkDir), settingsTable, context.Config);
    // Needs the settings loaded first, since their Lang is the last resort. The result replaces
    // it, and the name of the texts file is built from that.
    context.Config.Lang = MessageLanguage(lang, context.Config.Lang);
    context.TextsFile = context.WorkDir + "/data/text." + context.Config.Lang;
    context.Texts.ReadKeyFile(context.TextsFile);
    return context;
}

std::vector<int> ChooseModules(const ModuleTable& modules, const std::string& name,
                               const char* exportName, std::string& error) {
    std::vector<int> chosen;
    bool named = false;
    for (int i = 0; i < modules.ModuleCount; ++i) {
        const bool matches = name == "all" || modules.ModuleNames[i] == name ||
                             ModuleStem(modules.ModuleNames[i]) == name;
        if (!matches)
            continue;
        // Set before the load check, so that a module that is listed but not loaded is not
        // reported below as unknown.
        named = true;
        if (!modules.ModuleLoaded[i]) {
            if (name != "all")
                error = "module '" + name + "' could not be loaded";
            continue;
        }
        if (modules.Lookup(i, exportName) != nullptr)
            chosen.push_back(i);
        else if (name != "all")
            error = "module '" + name + "' has no " + exportName;
    }
    // A file name and a stem can match different entries, so an error left by one match is dropped
    // once another fits.
    if (!chosen.empty())
        error.clear();
    else if (!named)
        error = name == "all" ? "no modules found" : "no module named '" + name + "'";
    else if (error.empty())
        error = std::string("no loaded module offers ") + exportName;
    return chosen;
}

std::vector<int> ChooseReadingModules(ModuleTable& modules, int active, const std::string& name,
                                      const char* exportName, bool readAllFirst,
                                      std::string& error) {
    if (name == "all" && modules.Load(active) && modules.Lookup(active, exportName) != nullptr) {
        std::vector<int> chosen;
        const bool activeFirst = readAllFirst && ReadsAllSymbols(modules, active);
        if (activeFirst)
            chosen.push_back(active);
        // The others are added without being loaded or checked for exportName. With four modules
        // and entry 2 active, the order is 2, 0, 1, 3 when it goes first, otherwise 0, 1, 2, 3.
        for (int i = 0; i < modules.ModuleCount; ++i)
            if (!activeFirst || i != active)
                chosen.push_back(i);
        error.clear();
        return chosen;
    }
    // ChooseModules looks only at modules already loaded, so every match is loaded before it runs;
    // it also reports or skips those that failed.
    for (int i = 0; i < modules.ModuleCount; ++i)
        if (name == "all" || modules.ModuleNames[i] == name ||
            ModuleStem(modules.ModuleNames[i]) == name)
            modules.Load(i);
    return ChooseModules(modules, name, exportName, error);
}

std::string ErrorLine(const std::string& message) {
    return "tavlin-cli: " + message + "\n";
}

void WriteErrorLines(const std::string& lines) {
    // A std::mutex is not recursive, so the caller must not already hold OutputLock().
    const std::lock_guard<std::mutex> lock(OutputLock());
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
}

void PrintError(const std::string& message) {
    WriteErrorLines(ErrorLine(message));
}

} // namespace tavlin::cli
