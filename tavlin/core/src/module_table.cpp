#include "tavlin/module_table.h"

#include <dlfcn.h>

#include <vector>

#include "tavlin/find_file.h"

namespace tavlin {

void ModuleTable::Discover(const std::string& workDir, int workDll) {
    FreeModules();
    ModuleCount = 0;
    ActiveModule = -1;
    const std::string dllFolder = workDir + "/dll/";
    const FindFile found(dllFolder);
    for (int i = 0; i < found.Count && i < kMaxModules; ++i) {
        ModuleNames[i] = found.Names[i];
        ModuleInfos[i].clear();
        ModuleVersions[i] = -1;
        ModuleActive[i] = false;
        const std::string fullPath = dllFolder + ModuleNames[i];
        ModuleHandles[i] = dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        ModuleLoaded[i] = ModuleHandles[i] != nullptr;
        if (ModuleLoaded[i]) {
            if (i == workDll) {
                ModuleActive[i] = true;
                ActiveModule = i;
            }
            // Version and Info are bound by name and called at once.
            void* handle = ModuleHandles[i];
            if (auto version = reinterpret_cast<VersionFn>(dlsym(handle, contract::kVersion)))
                ModuleVersions[i] = version();
            if (auto info = reinterpret_cast<InfoFn>(dlsym(handle, contract::kInfo))) {
                std::vector<char> buffer(contract::kMessageSize, '\0');
                info(buffer.data());
                buffer.back() = '\0';
                ModuleInfos[i] = buffer.data();
            }
        }
        ModuleCount = i + 1;
    }
}

void ModuleTable::FreeModules() {
    for (int i = 0; i < ModuleCount; ++i) {
        if (ModuleLoaded[i] && ModuleHandles[i] != nullptr)
            dlclose(ModuleHandles[i]);
        ModuleHandles[i] = nullptr;
        ModuleLoaded[i] = false;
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

} // namespace tavlin
