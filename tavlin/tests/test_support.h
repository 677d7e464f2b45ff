// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the program's tests: temporary folders and stand-in modules.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tavlin_test {

namespace fs = std::filesystem;

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tavlin-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Str() const { return path.string(); }
    fs::path Path() const { return path; }

  private:
    fs::path path;
};

inline void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stand-in module built beside the tests: fake_reader, faulty_module, old_format_reader.
inline fs::path TestModule(const std::string& name) {
    return fs::path(TAVLIN_TEST_MODULE_DIR) / (name + ".so");
}

// A module of the real working folder (quendil, orlath, ...).
inline fs::path WorkingModule(const std::string& name) {
    return fs::path(TAVLIN_BIN_DIR) / "dll" / (name + ".so");
}

// Places a module file into workDir/dll/ under the given name, as a symbolic link.
inline void AddModule(const fs::path& workDir, const fs::path& module, const std::string& name) {
    fs::create_directories(workDir / "dll");
    fs::create_symlink(module, workDir / "dll" / name);
}

} // namespace tavlin_test
