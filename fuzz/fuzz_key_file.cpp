// SPDX-License-Identifier: Apache-2.0
// The key=value reader of the settings and language files.
#include <string>

#include "fuzz_support.h"
#include "tavlin/key_file.h"
#include "tavlin/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzing::WriteScratchFile(data, size))
        return 0;
    tavlin::KeyTable table;
    if (table.ReadKeyFile(fuzzing::ScratchPath()) != 0)
        std::abort();
    if (table.LineCount() < 0 || table.LineCount() > tavlin::KeyTable::kCapacity)
        std::abort();
    // The first line, when short enough to be one piece and holding '=', is the first entry:
    // its value comes back for its key.
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string line = input.substr(0, input.find('\n'));
    if (line.size() < input.size() && !line.empty() && line.back() == '\r')
        line.pop_back();
    const size_t equals = line.find('=');
    if (line.size() <= tavlin::KeyTable::kPieceLength && equals != std::string::npos &&
        table.GetText(line.substr(0, equals)) != line.substr(equals + 1))
        std::abort();
    if (!table.GetText(std::string(tavlin::KeyTable::kPieceLength + 1, 'k')).empty())
        std::abort();
    // The settings taken from the same file: whatever the numbers say, writing them back and
    // reading them again gives the same settings.
    tavlin::Settings settings;
    if (tavlin::LoadSettings(fuzzing::ScratchPath(), table, settings) != 0)
        std::abort();
    const std::string again = fuzzing::ScratchPath() + ".dat";
    tavlin::Settings reread;
    if (!tavlin::WriteSettings(again, settings) || tavlin::LoadSettings(again, table, reread) != 0)
        std::abort();
    std::remove(again.c_str());
    if (reread.Lang != settings.Lang || reread.MaxCodeX != settings.MaxCodeX ||
        reread.MaxCodeY != settings.MaxCodeY || reread.WorkDll != settings.WorkDll ||
        reread.Cells != settings.Cells || reread.Block != settings.Block ||
        reread.Adapt != settings.Adapt || reread.Zoom != settings.Zoom)
        std::abort();
    return 0;
}
