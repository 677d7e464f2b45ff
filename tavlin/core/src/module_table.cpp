// SPDX-License-Identifier: Apache-2.0
#include "tavlin/module_table.h"

#include <dlfcn.h>

#include <vector>

#include "tavlin/find_file.h"

namespace tavlin {

// Keeps the shared libraries of the work directory's dll folder in parallel arrays that share one
// index. List records the names without opening anything, Load opens one entry and reads its
// version and info, and Discover does both for the whole folder. Loading the entry numbered
// workDll makes it active, and MakeActive can later switch to another loaded one. Function
// pointers obtained through Lookup must not be used after FreeModules has closed the libraries.
void ModuleTable::Discover(const std::string& workDir, int workDll) {
    List(workDir, workDll);
    for (int i = 0; i < ModuleCount; ++i)
        Load(i);
}

void ModuleTable::List(const std::string& workDir, int workDll) {
    // This has to come before ModuleCount is reset, since FreeModules uses the count to find the
    // handles to close.
    FreeModules();
    ModuleCount = 0;
    ActiveModule = -1;
    workDll_ = workDll;
    dllFolder_ = workDir + "/dll/";
    const FindFile found(dllFolder_);
    for (int i = 0; i < found.Count && i < kMaxModules; ++i) {
        ModuleNames[i] = found.Names[i];
        ModuleInfos[i].clear();
        ModuleVersions[i] = -1;
        ModuleActive[i] = false;
        ModuleHandles[i] = nullptr;
        ModuleLoaded[i] = false;
        tried_[i] = false;
        ModuleCount = i + 1;
    }
}

bool ModuleTable::Load(int index) {
    if (index < 0 || index >= ModuleCount)
        return false;
    // A failed attempt is remembered as well, so a file that does not load is not opened again
    // until FreeModules clears the mark.
    if (tried_[index])
        return ModuleLoaded[index];
    tried_[index] = true;
    const std::string fullPath = dllFolder_ + ModuleNames[index];
    // RTLD_NOW makes an unresolved symbol fail here instead of in a later call; RTLD_LOCAL keeps
    // the equal export names of different modules apart.
    ModuleHandles[index] = dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ModuleLoaded[index] = ModuleHandles[index] != nullptr;
    if (!ModuleLoaded[index])
        return false;
    if (index == workDll_) {
        ModuleActive[index] = true;
        ActiveModule = index;
    }
    // Version and Info are bound by name and called at once.
    void* handle = ModuleHandles[index];
    // Both exports are optional: without them the version stays -1 and the info empty, as List set
    // them, and the load still succeeds.
    if (auto version = reinterpret_cast<VersionFn>(dlsym(handle, contract::kVersion)))
        ModuleVersions[index] = version();
    if (auto info = reinterpret_cast<InfoFn>(dlsym(handle, contract::kInfo))) {
        std::vector<char> buffer(contract::kMessageSize, '\0');
        info(buffer.data());
        buffer.back() = '\0';
        ModuleInfos[index] = buffer.data();
    }
    return true;
}

void ModuleTable::FreeModules() {
    for (int i = 0; i < ModuleCount; ++i) {
        if (ModuleLoaded[i] && ModuleHandles[i] != nullptr)
            dlclose(ModuleHandles[i]);
        ModuleHandles[i] = nullptr;
        ModuleLoaded[i] = false;
        tried_[i] = false;
    }
}

bool ModuleTable::MakeActive(int index) {
    if (index < 0 || index >= ModuleCount || !ModuleLoaded[index])
        return false;
    for (int j = 0; j < ModuleCount; ++j)
        ModuleActive[j] = j == index;
    ActiveModule = index;
    return true;
}

void* ModuleTable::Lookup(int index, const char* exportName) const {
    if (index < 0 || index >= ModuleCount || !ModuleLoaded[index])
        return nullptr;
    return dlsym(ModuleHandles[index], exportName);
}

std::string ModuleTable::ListLine(int index) const {
    if (index < 0 || index >= ModuleCount)
        return {};
    return ModuleActive[index] ? "ON - " + ModuleNames[index] : ModuleNames[index];
}

// The name must be longer than the suffix: "abc.so" gives "abc", while ".so" and "abc.so.1" come
// back unchanged.
std::string ModuleStem(const std::string& fileName) {
    const std::string suffix = ".so";
    if (fileName.size() > suffix.size() &&
        fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0)
        return fileName.substr(0, fileName.size() - suffix.size());
    return fileName;
}

} // namespace tavlin
