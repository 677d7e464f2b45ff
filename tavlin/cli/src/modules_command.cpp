// SPDX-License-Identifier: Apache-2.0
// modules: the module table of the working folder.
#include <cstdio>

#include "commands.h"
#include "program_context.h"
#include "tavlin/text_encoding.h"
#include "text_output.h"

namespace tavlin::cli {
namespace {

// 1010 stands for version 1.010.
std::string VersionText(int version) {
    if (version < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", version / 1000, version % 1000);
    return text;
}

std::string ModuleJson(const ModuleTable& modules, int i, bool active) {
    std::string json = "{\"index\":" + std::to_string(i);
    json += ",\"file\":" + JsonString(ValidUtf8(modules.ModuleNames[i]));
    json += ",\"module\":" + JsonString(ValidUtf8(ModuleStem(modules.ModuleNames[i])));
    json += std::string(",\"loaded\":") + (modules.ModuleLoaded[i] ? "true" : "false");
    json += std::string(",\"active\":") + (active ? "true" : "false");
    json += ",\"version\":";
    json +=
        modules.ModuleVersions[i] < 0 ? "null" : JsonString(VersionText(modules.ModuleVersions[i]));
    json += ",\"description\":" + JsonString(ValidUtf8(modules.ModuleInfos[i]));
    return json + "}";
}

} // namespace

int RunModulesCommand(const CommandLine& line) {
    const ProgramContext context = LoadContext(line.WorkDir, line.Lang);
    ModuleTable modules;
    modules.Discover(context.WorkDir, context.Config.WorkDll);
    if (modules.ModuleCount == 0) {
        PrintError("no modules found in " + context.WorkDir + "/dll");
        return kExitUsage;
    }
    for (int i = 0; i < modules.ModuleCount; ++i) {
        const bool active = modules.IsActive(i);
        if (line.Json) {
            std::printf("%s\n", ModuleJson(modules, i, active).c_str());
            continue;
        }
        const std::string version =
            modules.ModuleLoaded[i] ? VersionText(modules.ModuleVersions[i]) : "not loaded";
        std::printf("%s %d  %-14s %-10s %s\n", active ? "*" : " ", i,
                    ValidUtf8(modules.ModuleNames[i]).c_str(), version.c_str(),
                    ValidUtf8(modules.ModuleInfos[i]).c_str());
    }
    return kExitAllRead;
}

} // namespace tavlin::cli
