// SPDX-License-Identifier: Apache-2.0
#include "runtime.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "tavlin/key_file.h"
#include "tavlin/work_dir.h"
#include "tavlin/workflows.h"
#include "tavlin_api/tavlin.h"

namespace tavlin::api::detail {
namespace {

// On a folder X_OK asks for the right to search it, which opening the files inside needs.
bool HasModuleFolder(const std::string& dir) {
    return access((dir + "/dll").c_str(), X_OK) == 0;
}

// The folder of the file this function was loaded from (libtavlin.so, or the program it is
// linked into statically).
std::string OwnFolder() {
    // dladdr finds the loaded file that holds the given address, here this function's own. It
    // returns 0 when no file matches.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr)
        return ExecutableDir();
    const std::string path = info.dli_fname;
    // "/usr/lib/libtavlin.so" gives "/usr/lib". A bare file name has no folder part and means the
    // current folder.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string FindWorkDir() {
    // The variable wins over the search and is taken as it stands, without looking for dll/ in it.
    // Set but empty, it counts as not set.
    if (const char* fromEnvironment = std::getenv("TAVLIN_WORKDIR");
        fromEnvironment != nullptr && *fromEnvironment != '\0')
        return fromEnvironment;
    std::string own = OwnFolder();
    if (HasModuleFolder(own))
        return own;         // the build tree: libtavlin.so beside dll/
    return own + "/tavlin"; // installed: /usr/lib/<multiarch>/libtavlin.so and .../tavlin/
}

} // namespace

const Runtime& TheRuntime() {
    // Never destroyed: threads may still read while the process exits.
    static const Runtime* const runtime = [] {
        // A static local is initialised once while other threads wait for it. If loading throws,
        // the unique_ptr frees the half-made Runtime and the next call tries again.
        auto loaded = std::make_unique<Runtime>();
        loaded->WorkDir = FindWorkDir();
        KeyTable table;
        // The settings come before Discover, which takes WorkDll from them, and both need WorkDir.
        LoadSettings(SettingsFile(loaded->WorkDir), table, loaded->Config);
        loaded->Modules.Discover(loaded->WorkDir, loaded->Config.WorkDll);
        loaded->EnglishTexts.ReadKeyFile(LanguageFile(*loaded, "en"));
        loaded->RussianTexts.ReadKeyFile(LanguageFile(*loaded, "ru"));
        return loaded.release();
    }();
    return *runtime;
}

const KeyTable& LanguageTexts(const Runtime& runtime, const std::string& lang) {
    return ModuleLanguage(lang) == contract::kLanguageRussian ? runtime.RussianTexts
                                                              : runtime.EnglishTexts;
}

// Makes the same choice as LanguageTexts, so a worker process given this file has the language
// that an in-process reading uses.
std::string LanguageFile(const Runtime& runtime, const std::string& lang) {
    const bool russian = ModuleLanguage(lang) == contract::kLanguageRussian;
    return runtime.WorkDir + (russian ? "/data/text.ru" : "/data/text.en");
}

int FindModule(const Runtime& runtime, const std::string& stem) {
    const ModuleTable& modules = runtime.Modules;
    // The active index is tested before it is returned, as the table may have no active module. A
    // stem that matches nothing gives -1 and does not fall back on the active module.
    if (stem.empty())
        return modules.IsActive(modules.ActiveModule) ? modules.ActiveModule : -1;
    for (int i = 0; i < modules.ModuleCount; ++i)
        if (modules.ModuleLoaded[i] && ModuleStem(modules.ModuleNames[i]) == stem)
            return i;
    return -1;
}

} // namespace tavlin::api::detail

namespace tavlin::api {

std::string WorkDir() {
    return detail::TheRuntime().WorkDir;
}

// The stems listed are those FindModule accepts, so each can be given back as options.Module.
std::vector<std::string> Modules() {
    const ModuleTable& modules = detail::TheRuntime().Modules;
    std::vector<std::string> stems;
    for (int i = 0; i < modules.ModuleCount; ++i)
        if (modules.ModuleLoaded[i])
            stems.push_back(ModuleStem(modules.ModuleNames[i]));
    return stems;
}

const char* Version() {
    return TAVLIN_VERSION_TEXT;
}

} // namespace tavlin::api
