// SPDX-License-Identifier: Apache-2.0
#include "test_support/module_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace test_support {

ModuleLibrary::ModuleLibrary(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : "cannot load " + path;
    }
}

ModuleLibrary::~ModuleLibrary() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

void* ModuleLibrary::Lookup(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

std::string DllFolder() {
    return std::string(TAVLIN_BIN_DIR) + "/dll";
}

std::string WorkingModule(const std::string& name) {
    return DllFolder() + "/" + name + ".so";
}

std::vector<std::string> ModulesInDll() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(DllFolder(), error))
        if (entry.path().extension() == ".so")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace test_support
