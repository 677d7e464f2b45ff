// SPDX-License-Identifier: Apache-2.0
#include "tavlin/find_file.h"

#include <dirent.h>

#include <algorithm>

namespace tavlin {
namespace {

// Names of a folder's entries other than "." and "..", sorted; false when it cannot be listed.
bool ListFolder(const std::string& folder, std::vector<std::string>& entries) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back(name);
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end());
    return true;
}

} // namespace

FindFile::FindFile(const std::string& folder) {
    std::string top = folder;
    if (top.empty() || top.back() != '/')
        top += '/';
    Ok = Search(top, 0);
    std::sort(Names.begin(), Names.end());
    Count = static_cast<int>(Names.size());
}

bool FindFile::Search(const std::string& folder, int depth) {
    std::vector<std::string> entries;
    if (!ListFolder(folder, entries))
        return false;
    if (depth >= kMaxDepth) // a folder, but too deep (or a link loop): its files are not taken
        return true;
    for (const std::string& name : entries) {
        if (static_cast<int>(Names.size()) >= kCapacity)
            break;
        if (Search(folder + name + "/", depth + 1))
            continue;
        if (name.size() <= kNameLength)
            Names.push_back(name);
    }
    return true;
}

} // namespace tavlin
