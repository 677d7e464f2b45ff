// SPDX-License-Identifier: Apache-2.0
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
    ~ModuleTable() {
        if (!keepLoaded_)
            FreeModules();
    }

    // Loads the first ten files found under workDir/dll/ (by full path, dll/<name>), calls
    // each one's Version and Info at once, and makes entry workDll active when it loaded.
    void Discover(const std::string& workDir, int workDll);

    // Lists the same entries as Discover without loading any: a program that calls one module
    // need not map and relocate the others. Load then loads an entry when it is first needed.
    void List(const std::string& workDir, int workDll);

    // Loads a listed entry as Discover does (Version and Info called, active when it is entry
    // workDll); an entry is tried once. True when the entry is loaded.
    bool Load(int index);

    // The table's end leaves the libraries loaded, for a program about to exit: the system
    // unmaps them at once, where unloading them one by one costs a page-table flush each.
    void KeepLoadedAtExit() { keepLoaded_ = true; }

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

  private:
    std::string dllFolder_;
    int workDll_ = -1;
    std::array<bool, kMaxModules> tried_{};
    bool keepLoaded_ = false;
};

// A module's name as users give it: its file name without ".so".
std::string ModuleStem(const std::string& fileName);

} // namespace tavlin
