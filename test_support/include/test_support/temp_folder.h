// SPDX-License-Identifier: Apache-2.0
// A fresh private folder for a test's files, removed with everything in it at the end of
// its scope, and whole-file reading and writing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class TempFolder {
  public:
    // A new folder under the system's temporary folder, its name starting with prefix.
    explicit TempFolder(std::string_view prefix = "tavlin-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }
    // The path of a file inside the folder (not created).
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    std::string operator/(std::string_view name) const { return File(name); }
    // Writes the bytes into a file of the folder and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    std::string Write(std::string_view name, const std::vector<unsigned char>& bytes) const;

  private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& file);
std::vector<unsigned char> ReadBytes(const std::filesystem::path& file);
// Creates the parent folders as needed.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace test_support
