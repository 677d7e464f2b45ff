// The table of symbology modules found in the working folder's dll/ folder.
#pragma once

#include <array>
#include <string>

#include "module_contract.h"

namespace tavlin {

// Entries 0 ... ModuleCount - 1 in discovery order (file names sorted). Every entry keeps its
// file name even when its library did not load. At most one entry is active.
class ModuleTable {
  public:
    static constexpr int kMaxModules = 10;

    ModuleTable() = default;
    ModuleTable(const ModuleTable&) = delete;
    ModuleTable& operator=(const ModuleTable&) = delete;
    ~ModuleTable() { FreeModules(); }

    // Loads the first ten files found under workDir/dll/ (by full path, dll/<name>), calls
    // each one's Version and Info at once, and makes entry workDll active when it loaded.
    void Discover(const std::string& workDir, int workDll);

    // Unloads every loaded library; the entries stay, marked not loaded. ActiveModule keeps its
    // value so that it can still be stored as WORKDLL at exit.
    void FreeModules();

    // Makes entry index the only active one; false (nothing changed) unless it loaded.
    bool MakeActive(int index);

    bool IsActive(int index) const {
        return index >= 0 && index < ModuleCount && ModuleActive[index];
    }

    // An export of a loaded entry, looked up by name; null when absent or not loaded.
    void* Lookup(int index, const char* exportName) const;
    template <class Fn> Fn LookupFunction(int index, const char* exportName) const {
        return reinterpret_cast<Fn>(Lookup(index, exportName));
    }

    // The settings dialog's line for an entry: "ON - " before the active one.
    std::string ListLine(int index) const;

    std::array<int, kMaxModules> ModuleVersions{};    // -1 when the module has no Version
    std::array<std::string, kMaxModules> ModuleInfos; // Info text, empty without Info
    std::array<void*, kMaxModules> ModuleHandles{};
    std::array<std::string, kMaxModules> ModuleNames;
    std::array<bool, kMaxModules> ModuleLoaded{};
    std::array<bool, kMaxModules> ModuleActive{};
    int ActiveModule = -1;
    int ModuleCount = 0;
};

} // namespace tavlin
