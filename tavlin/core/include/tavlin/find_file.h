// SPDX-License-Identifier: Apache-2.0
// FindFile: the bare names of all files under a folder, depth first.
#pragma once

#include <string>
#include <vector>

namespace tavlin {

class FindFile {
  public:
    static constexpr int kCapacity = 2000;         // names kept
    static constexpr std::size_t kNameLength = 99; // longer names are ignored
    static constexpr int kMaxDepth = 16;           // folders below this are not entered

    // Lists folder (with or without a trailing '/'). Folders are never recorded, only the
    // files inside them, by bare name. Entries of each folder are visited in name order and
    // the final list is sorted, so the same files always give the same list.
    explicit FindFile(const std::string& folder);

    bool Ok = false; // the top folder could be listed
    int Count = 0;
    std::vector<std::string> Names;

  private:
    // False when folder cannot be listed (the caller then takes the entry for a file).
    bool Search(const std::string& folder, int depth);
};

} // namespace tavlin
