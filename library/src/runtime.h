// SPDX-License-Identifier: Apache-2.0
// The modules and settings the library reads with, loaded once per process.
#pragma once

#include <mutex>
#include <string>

#include "tavlin/module_table.h"
#include "tavlin/settings.h"

namespace tavlin::api::detail {

struct Runtime {
    std::string WorkDir;
    Settings Config;
    ModuleTable Modules;
    // Modules without RecognizeAll make no promise of re-entrance: their calls take turns.
    mutable std::mutex SerialCalls;
};

// Loaded on the first call from whichever thread makes it; read-only afterwards.
const Runtime& TheRuntime();

// Entry of the module by stem; empty stem: the active module. -1 when none loaded.
int FindModule(const Runtime& runtime, const std::string& stem);

} // namespace tavlin::api::detail
