// SPDX-License-Identifier: Apache-2.0
// A symbology module loaded the way the program loads it: dlopen by full path with
// RTLD_NOW | RTLD_LOCAL, exports bound by name.
#pragma once

#include <string>
#include <vector>

namespace test_support {

class ModuleLibrary {
  public:
    // Loads a file; Loaded() says whether it worked, Error() why not.
    explicit ModuleLibrary(const std::string& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }
    void* Lookup(const char* name) const;
    // The export as a function of type Fn, or null when the module lacks it.
    template <class Fn> Fn Function(const char* name) const {
        return reinterpret_cast<Fn>(Lookup(name));
    }

  private:
    void* handle_ = nullptr;
    std::string error_;
};

// The working folder's module folder (build/bin/dll).
std::string DllFolder();
// The path of a module of the working folder by its name (quendil, brisol_2, ...).
std::string WorkingModule(const std::string& name);
// The names (file names without ".so") of every module in the working folder, sorted.
std::vector<std::string> ModulesInDll();

} // namespace test_support
